#pragma once
// Plays the click sound for every tap on the main screen: in each frame in which a touch ended.
// A component on the main scene's canvas. Main thread only.

#include "ui/Component.h"

#include <cstdint>

namespace idlerig {

class ClickAnoncer : public Component {
public:
    std::uint64_t Clicks() const { return _clicks; } // taps heard

protected:
    void Update(double) override;

private:
    std::uint64_t _clicks = 0;
};

} // namespace idlerig
