#pragma once
// The game's own sounds, synthesised in code: five short effects and a looping main music.
// Deterministic: the same clips every run.

#include "services/SoundManager.h"

namespace idlerig {

AudioClip SynthesizeClick();
AudioClip SynthesizeBuyRig();
AudioClip SynthesizeBuyRigNew();
AudioClip SynthesizeExchange();
AudioClip SynthesizeMenuClicked();
AudioClip SynthesizeMainMusic();

SoundClips MakeSynthesizedSoundClips();

} // namespace idlerig
