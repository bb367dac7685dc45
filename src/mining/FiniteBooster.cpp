#include "mining/FiniteBooster.h"

#include <algorithm>
#include <limits>

namespace idlerig {

std::tm FiniteBooster::finishTime() const {
    auto end = static_cast<std::time_t>(startTime + duration);
    std::tm local{};
    localtime_r(&end, &local);
    return local;
}

std::int32_t FiniteBooster::CompareTo(const FiniteBooster& other) const {
    if (this == &other)
        return 0;
    // The difference of the 64-bit ends, held at the 32-bit range so its sign stays right.
    const std::int64_t difference = (startTime + duration) - (other.startTime + other.duration);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        difference, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace idlerig
