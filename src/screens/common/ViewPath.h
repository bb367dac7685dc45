#pragma once
// Reaching views by name as a player's finger would: a path "MinerNEM/BuyNewRigsButton" names a
// view and then a descendant of it (each part searched depth first under the previous one);
// Tap scrolls an enclosing scroll view until the view is in sight and taps its centre through the
// scene's normal hit test, so whatever covers it (a popup, the tutorial's overlay) takes the tap.
// Used by the built-in player and the screen tests. Main thread only.

#include <string_view>

namespace idlerig {

class UiScene;
class View;

namespace ViewPath {
View* Find(const UiScene& scene, std::string_view path); // null when a part is missing
void ScrollIntoView(View& view);
// False when the view is missing or inactive; otherwise taps and returns whether the hit test
// reached the view or one of its descendants (true: the tap was the view's).
bool Tap(UiScene& scene, std::string_view path);
bool Tap(UiScene& scene, View& view);
} // namespace ViewPath

} // namespace idlerig
