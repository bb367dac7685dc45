#pragma once
// The analytics service as the game sees it: initialise, tracking and log switches, and custom
// events with an ordered set of integer, text and double parameters. The real service cannot exist
// here; DevToDevFileSink is the development stand-in. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace idlerig {

// A parameter value the service accepts.
using DevToDevValue = std::variant<std::int32_t, std::string, double>;
// The parameter set of one event, in the order the caller gave.
using DevToDevParameters = std::vector<std::pair<std::string, DevToDevValue>>;

class IDevToDevService {
public:
    virtual ~IDevToDevService() = default;

    virtual void Initialize(const std::string& applicationId, const std::string& secret) = 0;
    virtual void SetTrackingAvailability(bool on) = 0;
    virtual void SetActiveLog(bool on) = 0;
    virtual void CustomEvent(const std::string& name, const DevToDevParameters& parameters) = 0;
};

} // namespace idlerig
