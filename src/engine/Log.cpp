/*
 * Sends each message, with registered secrets masked, to a spdlog logger and then to the
 * listeners. One process-wide state holds the sinks, secrets and listeners behind a mutex.
 * Changing a sink means changing the state and rebuilding the logger under that lock, while
 * listeners are called after it is released.
 */
#include "engine/Log.h"

#include "engine/CallbackList.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace idlerig {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::sink> stderrSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    std::shared_ptr<spdlog::sinks::sink> fileSink;
    std::shared_ptr<spdlog::logger> logger;
    bool stderrEnabled = true;
    std::vector<std::string> secrets;
    struct ListenerEntry {
        std::uint64_t id;
        Log::Listener listener;
    };
    std::vector<ListenerEntry> listeners;
    std::uint64_t nextListener = 0;

    LogState() { Rebuild(); }
    // Makes a new logger from the sinks now enabled. Callers hold the mutex, except the
    // constructor, when nobody else can see the state yet. With no sink left, messages still reach
    // the listeners.
    void Rebuild() {
        std::vector<spdlog::sink_ptr> sinks;
        if (stderrEnabled)
            sinks.push_back(stderrSink);
        if (fileSink)
            sinks.push_back(fileSink);
        logger = std::make_shared<spdlog::logger>("idlerig", sinks.begin(), sinks.end());
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::info);
        // Info is the lowest level used here, so every line is flushed as it is written.
        logger->flush_on(spdlog::level::info);
    }
};

LogState& State() {
    static auto* state = new LogState; // never destroyed: logging stays usable during exit
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

// The search resumes after the three stars. With secret "abcd", "xabcdabcd" becomes "x***abcd", is
// searched again from 4 and ends as "x******". Secrets must not be empty, which AddSecret ensures.
void Mask(std::string& text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
}

} // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& state = State();
    std::vector<Listener> listeners;
    std::string text(message);
    {
        std::lock_guard lock(state.mutex);
        Mask(text, state.secrets);
        state.logger->log(ToSpd(level), text);
        listeners.reserve(state.listeners.size());
        // The listeners are copied, so one removed while this message is being delivered may still
        // receive it.
        for (auto& entry : state.listeners)
            listeners.push_back(entry.listener);
    }
    // Listeners run outside the lock, so they may log or unsubscribe.
    for (auto& listener : listeners) {
        // A listener's exception is dropped without logging it, since logging would call the same
        // listener again.
        try {
            listener(level, text);
        } catch (...) {
        }
    }
}

// The new sink is opened before the state is touched, so a failure leaves the previous logger
// working. By the time the handler calls Error, unwinding has released the lock that Write needs.
bool Log::OpenFile(const std::filesystem::path& folder) {
    auto& state = State();
    try {
        std::filesystem::create_directories(folder);
        // Kept small: the current file and two older ones of at most 5 MB.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / "idlerig.log").string(),
                                                                           5 * 1024 * 1024, 2);
        std::lock_guard lock(state.mutex);
        state.fileSink = sink;
        state.Rebuild();
        return true;
    } catch (const std::exception& e) {
        Error("Cannot open the log file in {}: {}", folder.string(), e.what());
        return false;
    }
}

void Log::CloseFile() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.fileSink.reset();
    // The old logger also holds the file sink, so clearing the field alone would keep the file
    // open and written to.
    state.Rebuild();
}

void Log::SetStderrEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrEnabled = enabled;
    state.Rebuild();
}

void Log::AddSecret(std::string secret) {
    // Shorter texts are ignored and stay readable in the log.
    if (secret.size() < 4)
        return;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (std::find(state.secrets.begin(), state.secrets.end(), secret) != state.secrets.end())
        return;
    state.secrets.push_back(std::move(secret));
    // Longer secrets first, so one that contains another is masked whole.
    std::sort(state.secrets.begin(), state.secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

Subscription Log::AddListener(Listener listener) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto id = ++state.nextListener;
    state.listeners.push_back({id, std::move(listener)});
    // The closure keeps an id, not a position, because removing other listeners shifts the vector.
    // Ids are not reused, so a repeated removal finds nothing.
    return Subscription([id] {
        auto& s = State();
        std::lock_guard l(s.mutex);
        std::erase_if(s.listeners, [id](const auto& e) { return e.id == id; });
    });
}

namespace detail {

// Rethrows the exception to learn its type, so the pointer must not be null. The outer catch drops
// failures of the logging itself, which would otherwise end the program through noexcept.
void ReportCallbackFailure(std::string_view where, std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error("Exception in {}: {}", where, e.what());
        } catch (...) {
            Log::Error("Exception in {}: unknown exception", where);
        }
    } catch (...) {
    }
}

} // namespace detail
} // namespace idlerig
