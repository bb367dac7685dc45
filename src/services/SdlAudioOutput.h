#pragma once
// Audio through SDL2_mixer. Opening finds the audio device; when there is none (headless, CI) the
// output runs silent: players keep their state (clip, loop, playing) but make no sound, and no
// error is raised. Each ordinary player (up to four) has a channel of its own; the other twelve
// channels serve the low-latency player. One output per app run; main thread only.

#include "services/IAudioOutput.h"

#include <memory>

namespace idlerig {

class SdlAudioOutput final : public IAudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool IsSilent() const; // true when no device could be opened
    std::unique_ptr<IAudioSource> CreateSource() override;
    ILowLatencyAudio& LowLatency() override;

    struct Device;

private:
    std::shared_ptr<Device> _device;
    std::unique_ptr<ILowLatencyAudio> _lowLatency;
    int _nextChannel = 0;
};

} // namespace idlerig
