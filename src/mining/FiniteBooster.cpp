#include "mining/FiniteBooster.h"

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
    // Both ends and their difference wrap to 32 bits, as the server's ints do.
    auto mine = static_cast<std::uint32_t>(startTime + duration);
    auto theirs = static_cast<std::uint32_t>(other.startTime + other.duration);
    return static_cast<std::int32_t>(mine - theirs);
}

} // namespace idlerig
