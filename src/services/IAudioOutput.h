#pragma once
// The audio players the sound manager uses: ordinary players (one sound at a time, a new clip cuts
// the previous one, optional looping) and the low-latency player (clips preloaded into sample
// slots, played on a source it picks, so sounds overlap). SdlAudioOutput plays through SDL2_mixer;
// without an audio device it keeps the same state and stays silent. Main thread only.

#include "services/AudioClip.h"

#include <memory>
#include <optional>

namespace idlerig {

class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
    virtual std::shared_ptr<const AudioClip> Clip() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

class ILowLatencyAudio {
public:
    virtual ~ILowLatencyAudio() = default;
    virtual void Initialize() = 0;
    // Loads a clip into a sample slot; none when it cannot (no slot left, empty clip).
    virtual std::optional<int> Load(const AudioClip& clip) = 0;
    virtual void Play(int sample) = 0;
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    virtual std::unique_ptr<IAudioSource> CreateSource() = 0;
    virtual ILowLatencyAudio& LowLatency() = 0;
};

} // namespace idlerig
