/*
 * Plays clips through the mixer in two ways: ordinary players that each drive a reserved channel,
 * and preloaded samples that take whichever other channel is free. Both turn a clip into a mixer
 * chunk through the shared Device, which lists the chunks it made and frees those left when it
 * closes. Every player holds a shared pointer to the Device, so the audio system stays open until
 * the output and its last player are gone. Without an open device no chunks are made, and ordinary
 * players follow the clock instead.
 */
#include "services/SdlAudioOutput.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace idlerig {
namespace {

constexpr int kReservedChannels = 4; // one per ordinary player
constexpr int kChannels = 16;
constexpr int kSampleSlots = 32;

// The clip as a WAV file in memory, so the mixer converts it to the device's format.
std::vector<Uint8> ToWav(const AudioClip& clip) {
    // Two bytes per 16-bit sample. Three samples give 6 data bytes, a 50-byte file and a RIFF size
    // of 42, which leaves out the first 8 bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<Uint8> wav(44 + dataBytes);
    // WAV numbers are little-endian. Shifting writes the low byte first whatever the machine's own
    // byte order: 42 becomes 2A 00 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav[at + i] = static_cast<Uint8>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        wav[at] = static_cast<Uint8>(v);
        wav[at + 1] = static_cast<Uint8>(v >> 8);
    };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, static_cast<std::uint32_t>(clip.sampleRate));
    // Bytes per second: one channel of 2-byte samples, so 44100 Hz gives 88200. It has to agree
    // with the block size of 2 and the 16 bits written next.
    put32(28, static_cast<std::uint32_t>(clip.sampleRate * 2));
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, dataBytes);
    // The cast keeps the bit pattern of negative samples: -2 becomes FFFE and is stored as FE FF.
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        put16(44 + 2 * i, static_cast<std::uint16_t>(clip.samples[i]));
    return wav;
}

} // namespace

struct SdlAudioOutput::Device {
    bool open = false;

    Device() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info("Audio: no audio system ({}); running silent", SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::Info("Audio: no audio device ({}); running silent", Mix_GetError());
            // The subsystem is released here because the destructor does nothing for a device that
            // did not open.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        open = true;
        Mix_AllocateChannels(kChannels);
        // Takes channels 0 to 3 out of the mixer's free-channel search, so an effect played on
        // channel -1 lands on 4 to 15 and cannot cut off an ordinary player.
        Mix_ReserveChannels(kReservedChannels);
    }
    ~Device() {
        if (!open)
            return;
        // Playback stops first, then the chunks are freed, and the mixer closes last, since chunks
        // must be freed while it is still open.
        Mix_HaltChannel(-1);
        for (auto* chunk : chunks)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // A chunk of the clip owned by the device; none when silent or the clip cannot be converted.
    Mix_Chunk* MakeChunk(const AudioClip& clip) {
        if (!open || clip.Empty())
            return nullptr;
        auto wav = ToWav(clip);
        // The final 1 makes the mixer close the memory stream. The chunk holds its own converted
        // samples, so the local WAV buffer may be dropped on return.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk) {
            Log::Error("Audio: clip {} could not be converted: {}", clip.name, Mix_GetError());
            return nullptr;
        }
        chunks.push_back(chunk);
        return chunk;
    }
    void FreeChunk(Mix_Chunk* chunk) {
        if (!chunk)
            return;
        // Taken off the list before it is freed, or the destructor would free the same chunk a
        // second time.
        std::erase(chunks, chunk);
        Mix_FreeChunk(chunk);
    }

    std::vector<Mix_Chunk*> chunks;
};

namespace {

// An ordinary player on one reserved channel. When silent it keeps its state and plays for the
// clip's length (forever when looping) without sound.
class SdlAudioSource final : public IAudioSource {
public:
    SdlAudioSource(std::shared_ptr<SdlAudioOutput::Device> device, int channel)
        : _device(std::move(device)), _channel(channel) {}
    ~SdlAudioSource() override {
        Stop();
        _device->FreeChunk(_chunk);
    }

    // Setting the clip already in use changes nothing and lets it play on. A different clip, or
    // null, stops playback before the old chunk is freed.
    void SetClip(std::shared_ptr<const AudioClip> clip) override {
        if (clip == _clip)
            return;
        Stop();
        _device->FreeChunk(_chunk);
        _chunk = nullptr;
        _clip = std::move(clip);
        if (_clip)
            _chunk = _device->MakeChunk(*_clip);
    }
    std::shared_ptr<const AudioClip> Clip() const override { return _clip; }
    void SetLoop(bool loop) override { _loop = loop; }
    bool Loop() const override { return _loop; }

    void Play() override {
        if (!_clip)
            return;
        // The start time serves IsPlaying when there is no chunk to ask the mixer about.
        _started = std::chrono::steady_clock::now();
        _playing = true;
        // -1 repeats without end and 0 plays once. The count is handed over at the start, so a
        // later SetLoop reaches the mixer with the next Play.
        if (_device->open && _chunk)
            Mix_PlayChannel(_channel, _chunk, _loop ? -1 : 0);
    }
    void Stop() override {
        _playing = false;
        if (_device->open)
            Mix_HaltChannel(_channel);
    }
    // _playing stays true when a clip runs out by itself, so the end has to be found here. With a
    // chunk the mixer is asked; otherwise the clock decides, and a 2-second clip without looping
    // reports true at 1.5 s and false from 2 s on.
    bool IsPlaying() const override {
        if (!_playing || !_clip)
            return false;
        if (_device->open && _chunk)
            return Mix_Playing(_channel) != 0;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
        return _loop || elapsed < _clip->LengthSeconds();
    }

private:
    std::shared_ptr<SdlAudioOutput::Device> _device;
    int _channel;
    std::shared_ptr<const AudioClip> _clip;
    Mix_Chunk* _chunk = nullptr;
    bool _loop = false;
    bool _playing = false;
    std::chrono::steady_clock::time_point _started;
};

// Preloaded samples played on any free unreserved channel, so effects overlap.
class SdlLowLatencyAudio final : public ILowLatencyAudio {
public:
    explicit SdlLowLatencyAudio(std::shared_ptr<SdlAudioOutput::Device> device)
        : _device(std::move(device)) {}

    void Initialize() override { _initialized = true; }
    // The returned handle is the slot's index. Slots are not removed, so handles stay valid, and
    // the chunks are left for the Device to free. A clip that could not be converted still uses up
    // one of the 32 slots.
    std::optional<int> Load(const AudioClip& clip) override {
        if (!_initialized || clip.Empty() || static_cast<int>(_slots.size()) >= kSampleSlots)
            return std::nullopt;
        _slots.push_back(_device->MakeChunk(clip)); // none when silent: the slot plays nothing
        return static_cast<int>(_slots.size()) - 1;
    }
    void Play(int sample) override {
        // An empty slot also covers the silent device, where no chunk exists, so the mixer is not
        // called unless it is open.
        if (sample < 0 || sample >= static_cast<int>(_slots.size()) || !_slots[sample])
            return;
        Mix_PlayChannel(-1, _slots[sample], 0); // no free channel: this effect is dropped
    }

private:
    std::shared_ptr<SdlAudioOutput::Device> _device;
    std::vector<Mix_Chunk*> _slots;
    bool _initialized = false;
};

} // namespace

SdlAudioOutput::SdlAudioOutput()
    : _device(std::make_shared<Device>()), _lowLatency(std::make_unique<SdlLowLatencyAudio>(_device)) {}

SdlAudioOutput::~SdlAudioOutput() = default;

bool SdlAudioOutput::IsSilent() const {
    return !_device->open;
}

// The counter does not go back when a player is destroyed: the first five calls get channels 0, 1,
// 2, 3 and 3, whatever has been released in between.
std::unique_ptr<IAudioSource> SdlAudioOutput::CreateSource() {
    // Each ordinary player has its own reserved channel; players beyond the reserved ones share the last.
    const int channel = std::min(_nextChannel++, kReservedChannels - 1);
    return std::make_unique<SdlAudioSource>(_device, channel);
}

ILowLatencyAudio& SdlAudioOutput::LowLatency() {
    return *_lowLatency;
}

} // namespace idlerig
