#include "screens/miner/AnimNames.h"

#include "ui/Animation.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

std::string_view AnimName(AnimNames name) {
    return EnumToString(name);
}

void PlayAnimOneShot(View& view, AnimNames name) {
    if (auto* animation = view.GetComponent<Animation>())
        animation->PlayOneShot(std::string(AnimName(name)));
}

void PlayAnim(View& view, AnimNames name) {
    if (auto* animation = view.GetComponent<Animation>())
        animation->Play(std::string(AnimName(name)));
}

} // namespace idlerig
