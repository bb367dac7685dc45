#pragma once
// What the playground hands the welcome-back popup when it opens it after an absence
// (NavigationSystem::Show's extra data).

#include "numbers/LargeNumber.h"

#include <cstdint>

namespace idlerig {

struct WelcomeBackData {
    LargeNumber minedOffline;   // BTC mined while away
    std::int64_t timeSpent = 0; // seconds away
};

} // namespace idlerig
