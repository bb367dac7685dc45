#pragma once
// The names of the main screen's animation clips: a view plays the clip named like the value
// (AnimName). PlayAnimOneShot stops the view's animation, rewinds it and plays the clip.

#include "numbers/EnumNames.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace idlerig {

class View;

enum class AnimNames : std::int32_t {
    BuyRigAvailableAnim = 0,
    BuyRigTappedAnim = 1,
    MinerUnlockAvailable = 2,
    ShopBtnAnim = 3,
    RigLogoAnim = 4,
    ExchButAnim = 5,
    autoClickAnim = 6,
    mpClickAnim = 7,
    qrunAppearAnim = 8,
    qrunClickAnim = 9,
    RigClickAnim = 10,
    RigCTAanim = 11,
};

template <> struct EnumNames<AnimNames> {
    static constexpr std::array<std::pair<AnimNames, std::string_view>, 12> entries{{
        {AnimNames::BuyRigAvailableAnim, "BuyRigAvailableAnim"},
        {AnimNames::BuyRigTappedAnim, "BuyRigTappedAnim"},
        {AnimNames::MinerUnlockAvailable, "MinerUnlockAvailable"},
        {AnimNames::ShopBtnAnim, "ShopBtnAnim"},
        {AnimNames::RigLogoAnim, "RigLogoAnim"},
        {AnimNames::ExchButAnim, "ExchButAnim"},
        {AnimNames::autoClickAnim, "autoClickAnim"},
        {AnimNames::mpClickAnim, "mpClickAnim"},
        {AnimNames::qrunAppearAnim, "qrunAppearAnim"},
        {AnimNames::qrunClickAnim, "qrunClickAnim"},
        {AnimNames::RigClickAnim, "RigClickAnim"},
        {AnimNames::RigCTAanim, "RigCTAanim"},
    }};
};

std::string_view AnimName(AnimNames name);
// Stop, rewind and play the clip of `name` on the view's Animation (nothing without one).
void PlayAnimOneShot(View& view, AnimNames name);
// Play the clip of `name` without stopping or rewinding (the other panels' way).
void PlayAnim(View& view, AnimNames name);

} // namespace idlerig
