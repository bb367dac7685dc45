#include "engine/QuitSignals.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"

#include <stdexcept>

namespace idlerig {

namespace {

volatile std::sig_atomic_t gReceived = 0; // the signal caught, 0 for none
bool gInstalled = false;                  // main thread only

extern "C" void OnQuitSignal(int signal) {
    if (gReceived != 0) {
        // Asked again while still quitting: stop now, the way the signal does by default.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gReceived = signal;
}

} // namespace

QuitSignals::QuitSignals(MainLoop& loop) : _loop(loop) {
    if (gInstalled)
        throw std::logic_error("QuitSignals is already installed");
    gInstalled = true;
    gReceived = 0;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // system calls of the frame go on; the flag is read next frame
    sigaction(SIGTERM, &action, &_previousTerm);
    sigaction(SIGINT, &action, &_previousInt);
    _poller = loop.AddPoller([this] { Poll(); });
}

QuitSignals::~QuitSignals() {
    _poller.Dispose();
    sigaction(SIGTERM, &_previousTerm, nullptr);
    sigaction(SIGINT, &_previousInt, nullptr);
    gReceived = 0;
    gInstalled = false;
}

void QuitSignals::Poll() {
    if (_signal != 0 || gReceived == 0)
        return;
    _signal = gReceived;
    Log::Info("Quitting on {}", _signal == SIGTERM ? "SIGTERM" : "SIGINT");
    _loop.NotifyQuit();
}

} // namespace idlerig
