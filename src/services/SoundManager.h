#pragma once
// Music and sound effects. The first SoundManager to wake becomes `instance` and lives for the app
// run; a later one finds it and removes itself (IsRemoved). On waking it reads the two switches from
// the preferences and, one frame later, loads the five effects into the low-latency player.
// PlaySound is silently skipped for an effect not loaded yet and while sound is off. The music
// plays on its own looping player and starts only while music is on.
// Main thread only; the manager owns its players and its loading routine.

#include "engine/PreferencesStore.h"
#include "engine/Routine.h"
#include "services/AudioClip.h"
#include "services/IAudioOutput.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace idlerig {

enum class Audio { click = 0, buy_rig = 1, buy_rig_new = 2, exchange = 3, menu_clicked = 4 };

// The clips of the scene: five effects and the main music.
struct SoundClips {
    std::shared_ptr<const AudioClip> click, buyRig, buyRigNew, exchange, menu_clicked, MainMusic;
};

// Where the manager reads the player's switches ("sound_enabled_key", "music_enabled_key").
struct SoundSwitches {
    std::function<bool()> isSoundEnabled;
    std::function<bool()> isMusicEnabled;

    // Reads the keys of `store`: on when the value is 1, and when the key is missing.
    static SoundSwitches FromPreferences(PreferencesStore& store);
};

class SoundManager {
public:
    struct AudioData {
        Audio CurrentAudio = Audio::click;
        std::optional<int> AudioPointer; // the sample in the low-latency player
        std::shared_ptr<const AudioClip> Clip;
    };

    SoundManager(MainLoop& loop, std::shared_ptr<IAudioOutput> output, SoundClips clips,
                 SoundSwitches switches);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The component's wake-up; returns false when another instance exists and this one removed itself.
    bool Awake();
    bool IsRemoved() const { return _removed; }

    void PlayMainMusic();
    void StopMainMusic();
    void PlaySound(Audio audio, bool isStandardPlayerPreferred = false, float volume = 1);
    void PlaySound(bool isPlayerMessage, float volume); // does nothing

    const std::vector<AudioData>& audioDataList() const { return _audioDataList; }
    const IAudioSource& soundSource() const { return *_soundSource; }
    const IAudioSource& musicSource() const { return *_musicSource; }
    float mainMusicVolume = 0.3f;

    static inline SoundManager* instance = nullptr;
    static inline bool IsSoundEnabled = true;
    static inline bool IsMusicEnabled = true;

private:
    std::shared_ptr<const AudioClip> ClipOf(Audio audio) const;
    static Routine LoadEffect(SoundManager* self, Audio audio);

    std::shared_ptr<IAudioOutput> _output;
    SoundClips _clips;
    SoundSwitches _switches;
    std::unique_ptr<IAudioSource> _soundSource;
    std::unique_ptr<IAudioSource> _musicSource;
    std::vector<AudioData> _audioDataList;
    bool _removed = false;
    RoutineRunner _routines;
};

} // namespace idlerig
