#pragma once
// Sizes a popup's card to what it shows: the listed blocks (views of the card) are stacked from the
// card's top, each centred with its own width and `spacingAbove` it, inactive blocks skipped; a
// block with a text takes the height of the laid-out lines (at least its minimum). The card's height
// follows. A component on the card; it lays out when it starts and on every frame (cheap: the texts
// keep their layouts until they change). Main thread only.

#include "ui/Component.h"

#include <vector>

namespace idlerig {

class Text;
class View;

class ContentStack : public Component {
public:
    struct Block {
        View* view = nullptr;
        float spacingAbove = 0;
        Text* text = nullptr; // its height follows this text
        float minHeight = 0;
    };
    std::vector<Block> blocks;
    float paddingTop = 40, paddingBottom = 70;

    ContentStack& Add(View& view, float spacingAbove = 0, Text* text = nullptr, float minHeight = 0);
    void Rebuild();

protected:
    void Start() override { Rebuild(); }
    void Update(double) override { Rebuild(); }
};

} // namespace idlerig
