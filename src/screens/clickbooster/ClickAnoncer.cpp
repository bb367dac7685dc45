/*
 * Counts one tap for each frame in which the pointer was released and, if a sound manager exists,
 * plays the click sound.
 */
#include "screens/clickbooster/ClickAnoncer.h"

#include "services/SoundManager.h"
#include "ui/UiScene.h"

namespace idlerig {

void ClickAnoncer::Update(double) {
    if (!Scene().PointerReleasedThisFrame())
        return;
    ++_clicks;
    if (SoundManager::instance)
        SoundManager::instance->PlaySound(Audio::click, false, 1);
}

} // namespace idlerig
