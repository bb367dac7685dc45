#pragma once
// Development analytics service: appends one JSON line per event to a file (normally
// "analytics.jsonl" in the app data folder):
//   {"time":"2024-05-01T12:00:00Z","event":"bought_rigs","params":{"currency_name":"NEM","rigs_amount":5}}
// Parameters keep their order. The secret is never written. A file that cannot be opened is
// reported once to the log and events are then dropped. The file is rotated before it would pass
// `maxBytes`: it becomes "<file>.1" (the older ones move up to .2, .3 ...) and `keepOld` old files
// are kept, the oldest dropped, so the analytics never take more than (keepOld + 1) x maxBytes.
// Main thread only.

#include "services/IDevToDevService.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace idlerig {

class DevToDevFileSink : public IDevToDevService {
public:
    static constexpr std::uintmax_t DefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr int DefaultKeepOld = 3;

    explicit DevToDevFileSink(std::filesystem::path file, std::uintmax_t maxBytes = DefaultMaxBytes,
                              int keepOld = DefaultKeepOld);

    void Initialize(const std::string& applicationId, const std::string& secret) override;
    void SetTrackingAvailability(bool on) override { _tracking = on; }
    void SetActiveLog(bool on) override { _activeLog = on; }
    void CustomEvent(const std::string& name, const DevToDevParameters& parameters) override;

    const std::filesystem::path& File() const { return _file; }

private:
    bool Open();
    void Rotate();
    std::filesystem::path Old(int n) const;

    std::filesystem::path _file;
    std::uintmax_t _maxBytes;
    int _keepOld;
    std::uintmax_t _size = 0; // bytes in the current file
    std::ofstream _out;
    bool _initialized = false;
    bool _tracking = false;
    bool _activeLog = false;
    bool _openFailed = false;
};

} // namespace idlerig
