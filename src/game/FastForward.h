#pragma once
// Drives a game's frames back to back instead of by the clock (the headless game's --fast-forward
// and its tests). While the main scene plays, each frame is `frameSeconds` of game time; while the
// game waits for the outside (the start-up and every reload, a request in flight, a save file being
// read or written) frames run no game time, so the game meets every reply at the same game time
// whatever the network's speed, and the same session gives the same game. The app must outlive it.
// Main thread only.

namespace idlerig {

class GameApp;

class FastForward {
public:
    FastForward(GameApp& app, double frameSeconds);

    // Runs one frame; true when it ran game time. A frame that waits also yields the processor
    // for a moment so the network and the file threads get on.
    bool Step();
    bool Waiting() const;

private:
    GameApp& _app;
    double _frameSeconds;
};

} // namespace idlerig
