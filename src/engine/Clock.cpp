/*
 * Reads the standard library's steady clock as seconds in a double.
 */
#include "engine/Clock.h"

#include <chrono>

namespace idlerig {

double SteadyClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace idlerig
