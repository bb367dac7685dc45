#pragma once
// Lays its child texts out on one line, left to right with a gap, each as wide as its text,
// aligned in the row's width; a line wider than the row shrinks every text alike, so it never
// wraps. Laid out again only when one of the texts has changed. A component on the row's view.
// Main thread only.

#include "ui/Component.h"
#include "ui/Text.h"

#include <cstdint>
#include <vector>

namespace idlerig {

class TextRow : public Component {
public:
    std::vector<Text*> texts; // in order; settings of the view
    float gap = 14;
    TextAlign align = TextAlign::Left;

    void Arrange(); // now

protected:
    void Update(double) override;

private:
    std::vector<float> _sizes; // each text's own font size
    std::uint64_t _laidOut = ~std::uint64_t{0};
};

} // namespace idlerig
