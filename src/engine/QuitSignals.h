#pragma once
// Turns SIGTERM and SIGINT into the main loop's quit notification, so the game saves and quits
// within a frame of being asked to stop (a terminal's Ctrl-C, a service manager, `kill`).
// The handler only records the signal (async-signal-safe); a poller of the loop sees it at the
// start of the next frame and calls MainLoop::NotifyQuit() once (the game saves on it). When
// Requested() turns true the driver ends its run as it does at its normal end (running the frames
// the last save needs), without notifying quit again. A second signal before the process has ended
// kills it at once (the default action), so a game stuck while quitting can still be stopped.
// One instance at a time; made and destroyed on the main thread. Destroying it restores the
// handlers that were there before.
//
//   QuitSignals signals(loop);
//   while (running && !signals.Requested()) { loop.RunFrame(); ... }
//   if (!signals.Requested()) loop.NotifyQuit();   // the normal end; then wait for the save

#include "reactive/Subscription.h"

#include <csignal>

namespace idlerig {

class MainLoop;

class QuitSignals {
public:
    explicit QuitSignals(MainLoop& loop);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool Requested() const { return _signal != 0; } // the quit notification was sent
    int Signal() const { return _signal; }          // SIGTERM or SIGINT, 0 before

private:
    void Poll();
    MainLoop& _loop;
    Subscription _poller;
    struct sigaction _previousTerm {};
    struct sigaction _previousInt {};
    int _signal = 0;
};

} // namespace idlerig
