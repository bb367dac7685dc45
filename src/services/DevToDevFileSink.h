#pragma once
// Development analytics service: appends one JSON line per event to a file (normally
// "analytics.jsonl" in the app data folder):
//   {"time":"2024-05-01T12:00:00Z","event":"bought_rigs","params":{"currency_name":"NEM","rigs_amount":5}}
// Parameters keep their order. The secret is never written. A file that cannot be opened is
// reported once to the log and events are then dropped. Main thread only.

#include "services/IDevToDevService.h"

#include <filesystem>
#include <fstream>

namespace idlerig {

class DevToDevFileSink : public IDevToDevService {
public:
    explicit DevToDevFileSink(std::filesystem::path file);

    void Initialize(const std::string& applicationId, const std::string& secret) override;
    void SetTrackingAvailability(bool on) override { _tracking = on; }
    void SetActiveLog(bool on) override { _activeLog = on; }
    void CustomEvent(const std::string& name, const DevToDevParameters& parameters) override;

    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    std::ofstream _out;
    bool _initialized = false;
    bool _tracking = false;
    bool _activeLog = false;
    bool _openFailed = false;
};

} // namespace idlerig
