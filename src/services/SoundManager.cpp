/*
 * Plays looping music on one audio source and effects on either a second source or the low-latency
 * player. Awake registers the single active manager and starts one loading routine per effect;
 * these fill the list that PlaySound searches, so an effect stays silent until its routine has
 * finished. Music does not use that list.
 */
#include "services/SoundManager.h"

#include "engine/Log.h"

namespace idlerig {

SoundSwitches SoundSwitches::FromPreferences(PreferencesStore& store) {
    // The functions hold the store by reference, so it must outlive them. The default passed is 1,
    // and a stored value other than 1 means off.
    return {[&store] { return store.GetInt("sound_enabled_key", 1) == 1; },
            [&store] { return store.GetInt("music_enabled_key", 1) == 1; }};
}

// Both sources are created through `_output`, so it has to be declared before them in the class.
SoundManager::SoundManager(MainLoop& loop, std::shared_ptr<IAudioOutput> output, SoundClips clips,
                           SoundSwitches switches)
    : _output(std::move(output)), _clips(std::move(clips)), _switches(std::move(switches)),
      _soundSource(_output->CreateSource()), _musicSource(_output->CreateSource()), _routines(loop) {}

SoundManager::~SoundManager() {
    // A manager that Awake turned away leaves the registered one in place when it is destroyed.
    if (instance == this)
        instance = nullptr;
}

bool SoundManager::Awake() {
    if (instance && instance != this) {
        // A second manager stops here, before it touches the output or loads anything.
        _removed = true;
        return false;
    }
    if (instance == this)
        return true;
    instance = this;
    _output->LowLatency().Initialize();
    // An empty function counts as enabled. The switches are asked only here; playback later looks
    // at the two flags.
    IsSoundEnabled = _switches.isSoundEnabled ? _switches.isSoundEnabled() : true;
    IsMusicEnabled = _switches.isMusicEnabled ? _switches.isMusicEnabled() : true;
    for (Audio audio :
         {Audio::click, Audio::buy_rig, Audio::buy_rig_new, Audio::exchange, Audio::menu_clicked})
        _routines.Start(LoadEffect(this, audio));
    return true;
}

std::shared_ptr<const AudioClip> SoundManager::ClipOf(Audio audio) const {
    switch (audio) {
    case Audio::click:
        return _clips.click;
    case Audio::buy_rig:
        return _clips.buyRig;
    case Audio::buy_rig_new:
        return _clips.buyRigNew;
    case Audio::exchange:
        return _clips.exchange;
    case Audio::menu_clicked:
        return _clips.menu_clicked;
    }
    return nullptr;
}

Routine SoundManager::LoadEffect(SoundManager* self, Audio audio) {
    AudioData data;
    data.CurrentAudio = audio;
    auto clip = self->ClipOf(audio);
    // Loading waits for the next frame; `clip` is a shared pointer, so the clip stays alive across
    // the wait.
    co_await NextFrame();
    data.Clip = clip;
    if (clip)
        data.AudioPointer = self->_output->LowLatency().Load(*clip);
    if (!data.AudioPointer)
        Log::Error("Sound: effect {} could not be loaded into the low-latency player",
                   static_cast<int>(audio));
    // Added even when the low-latency load failed, so the effect can still play through the
    // standard source.
    self->_audioDataList.push_back(std::move(data));
}

void SoundManager::PlayMainMusic() {
    if (!_clips.MainMusic)
        return;
    // Calling this again while the track plays does not restart it.
    if (_musicSource->Clip() == _clips.MainMusic && _musicSource->IsPlaying())
        return;
    _musicSource->SetClip(_clips.MainMusic);
    _musicSource->SetLoop(true);
    // With music off, the clip and loop are set but nothing starts.
    if (IsMusicEnabled)
        _musicSource->Play();
}

void SoundManager::StopMainMusic() {
    _musicSource->Stop();
}

void SoundManager::PlaySound(Audio audio, bool isStandardPlayerPreferred, float /*volume*/) {
    // Points into the list, so it is good only within this call; a later push_back can move the
    // entries.
    const AudioData* data = nullptr;
    for (const auto& entry : _audioDataList)
        if (entry.CurrentAudio == audio) {
            data = &entry;
            break;
        }
    if (!data || !IsSoundEnabled)
        return;
    // The standard path has one source for all effects, so a new effect replaces the clip set
    // before it.
    if (isStandardPlayerPreferred) {
        if (data->Clip) {
            _soundSource->SetClip(data->Clip);
            _soundSource->Play();
        }
    } else if (data->AudioPointer) {
        _output->LowLatency().Play(*data->AudioPointer);
    }
}

void SoundManager::PlaySound(bool /*isPlayerMessage*/, float /*volume*/) {}

} // namespace idlerig
