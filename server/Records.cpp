/*
 * Converts state names to ids and back and amounts to decimal logarithms and back, and derives a
 * booster's status from its stored times.
 */
#include "server/Records.h"

#include "server/Form.h"

#include <cmath>
#include <limits>

namespace idlerig::devserver {

std::optional<std::int64_t> ParseStateName(std::string_view name) {
    if (name == DefaultStateName)
        return 0;
    // Refusing leading zeros and plus signs leaves one spelling per id; the largest, 2147483647,
    // has 10 digits.
    if (name.empty() || name.size() > 10 || name.front() == '0' || name.front() == '+')
        return std::nullopt;
    const auto id = Form::ParseInt(name);
    if (!id || *id < 1 || *id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return id;
}

std::string StateNameOf(std::int64_t eventId) {
    return eventId <= 0 ? std::string(DefaultStateName) : std::to_string(eventId);
}

double AmountLog(double coof, std::int64_t magnitude) {
    if (!(coof > 0))
        return ZeroLog;
    return std::log10(coof) + 3.0 * static_cast<double>(magnitude);
}

void AmountFromLog(double log, double& coof, std::int64_t& magnitude) {
    if (log <= ZeroLog / 2) {
        coof = 0;
        magnitude = 0;
        return;
    }
    // 2500 has the log 3.398, which gives magnitude 1 and coefficient 2.5.
    magnitude = static_cast<std::int64_t>(std::floor(log / 3.0));
    coof = std::pow(10.0, log - 3.0 * static_cast<double>(magnitude));
    // Rounding can land just outside the range from 1 to 1000; one magnitude's shift restores it.
    if (coof >= 1000.0) {
        coof /= 1000.0;
        ++magnitude;
    } else if (coof < 1.0) {
        coof *= 1000.0;
        --magnitude;
    }
}

std::string OwnedBooster::Status(std::int64_t now) const {
    if (startTime == 0)
        return "kept";
    // Only a multiplier has an active phase; other types go straight to cooldown.
    if (boosterType == "multiplier" && now < startTime + duration)
        return "active";
    if (now < cooldown)
        return "cooldown";
    return {};
}

} // namespace idlerig::devserver
