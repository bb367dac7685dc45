/*
 * Turns animation names into clip names and starts them on a view's Animation; both play helpers
 * go through AnimName and skip a view without one.
 */
#include "screens/miner/AnimNames.h"

#include "ui/Animation.h"
#include "ui/View.h"

namespace idlerig {

std::string_view AnimName(AnimNames name) {
    return EnumToString(name);
}

void PlayAnimOneShot(View& view, AnimNames name) {
    if (auto* animation = view.GetComponent<Animation>())
        animation->PlayOneShot(AnimName(name));
}

void PlayAnim(View& view, AnimNames name) {
    if (auto* animation = view.GetComponent<Animation>())
        animation->Play(AnimName(name));
}

} // namespace idlerig
