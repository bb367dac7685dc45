#pragma once
// A scrolling list inside a screen's card, under its header: the viewport (named `name`, a
// ScrollView that clips) fills the card below `top` canvas units and above `bottom`, and its
// content (named name + "Content") stacks its active children from the top, each as wide as the
// viewport less `padding` on both sides. Returns the content: the parent of the list's rows.
// Main thread only.

#include <string>

namespace idlerig {

class View;

namespace ScrollList {
View& Build(View& card, const std::string& name, float top, float bottom, float padding = 30,
            float spacing = 24);
} // namespace ScrollList

} // namespace idlerig
