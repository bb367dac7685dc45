#pragma once
// The server's notion of "now": whole seconds since 1970-01-01 UTC. Every time the server stores or
// compares (save times, cooldowns, contest windows, price candles) comes from one of these, so tests
// set and step the time instead of waiting. Shared between request threads; Now() is thread-safe.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace idlerig::devserver {

class IServerClock {
public:
    virtual ~IServerClock() = default;
    virtual std::int64_t Now() const = 0; // seconds since the Unix epoch, UTC
};

class SystemServerClock final : public IServerClock {
public:
    std::int64_t Now() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

// A clock that only moves when told to (tests).
class ManualServerClock final : public IServerClock {
public:
    explicit ManualServerClock(std::int64_t start) : _now(start) {}
    std::int64_t Now() const override { return _now.load(); }
    void Set(std::int64_t seconds) { _now.store(seconds); }
    void Advance(std::int64_t seconds) { _now.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> _now;
};

} // namespace idlerig::devserver
