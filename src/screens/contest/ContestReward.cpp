/*
 * Shows one contest reward as a tile with a picture, a label on a coloured plate and a count
 * badge. ContestRewardView::Build creates the views and stores pointers to them in the
 * ContestReward component, which must happen before either Configure method runs.
 * ConfigureExpectedReward shows what a reward of a type looks like in general, and ConfigureReward
 * calls it first, then puts the actual amount on top. Both may be called again on the same tile to
 * show another reward.
 */
#include "screens/contest/ContestReward.h"

#include "screens/common/Look.h"
#include "ui/ColorManager.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>
#include <stdexcept>
#include <string>

namespace idlerig {

namespace {
// The plates under the labels: a dark label on the light one, a white label on the deep one.
constexpr Color LightPlate = Look::Accent;
constexpr Color DeepPlate = Look::Violet;
} // namespace

void ContestReward::ConfigureExpectedReward(RewardType type) {
    // Clears the count left by an earlier reward; ConfigureReward turns the badge back on after
    // this call when it needs one.
    amountBadge->SetActive(false);
    switch (type) {
    case RewardType::boost:
        rewardImage->sprite = boostIcon;
        description->SetText("x5");
        break;
    case RewardType::warp1:
        rewardImage->sprite = warpIcon;
        description->SetText("1-DAY");
        break;
    case RewardType::warp5:
        rewardImage->sprite = warpIcon;
        description->SetText("7-DAYS");
        break;
    case RewardType::gem:
        rewardImage->sprite = gemIcon;
        description->SetText("5-30");
        break;
    default:
        throw std::invalid_argument(fmt::format("unknown reward type {}", static_cast<std::int32_t>(type)));
    }
    // The label colour and the plate colour must change together: warps get dark text on the light
    // plate, boosts and gems white text on the deep one.
    const bool warp = type == RewardType::warp1 || type == RewardType::warp5;
    description->SetColor(warp ? ColorManager::GetDarkColor() : Color::White());
    if (descriptionPlate)
        descriptionPlate->color = warp ? LightPlate : DeepPlate;
}

void ContestReward::ConfigureReward(RewardType type, std::int32_t amount) {
    ConfigureExpectedReward(type);
    // Boosts and warps keep their label and show a count from two upwards: three warp1 rewards
    // read "1-DAY" with a badge of 3, a single one has no badge.
    if (type != RewardType::gem && amount > 1) {
        amountBadge->SetActive(true);
        amountNumber->SetText(std::to_string(amount));
    }
    // For gems the amount replaces the label instead: 12 shows "12", while zero or less leaves the
    // expected range "5-30".
    if (type == RewardType::gem && amount > 0) {
        description->SetText(std::to_string(amount));
        description->SetColor(Color::White());
    }
}

ContestReward& ContestRewardView::Build(View& parent) {
    View& tile =
        Look::Card(parent, "ContestReward", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, Size}, Look::PanelRaised, 36);
    // The tile's images are not raycast targets, so touches on them go to whatever lies behind,
    // such as a list or button holding the tile.
    tile.GetComponent<Image>()->raycastTarget = false;
    auto& reward = tile.AddComponent<ContestReward>();
    reward.gemIcon = Sprites::Art("gem");
    reward.warpIcon = Sprites::Art("warp");
    reward.boostIcon = Sprites::Art("rocket");

    View& picture = tile.AddChild("RewardImage");
    picture.Place({0.5f, 1}, {0.5f, 1}, {0, -18}, {140, 140});
    reward.rewardImage = &picture.AddComponent<Image>();
    reward.rewardImage->raycastTarget = false;

    View& plate = tile.AddChild("DescriptionPlate");
    // The height of 66 is twice the plate sprite's corner radius of 33, which makes the ends half
    // circles; change both together.
    plate.Place({0.5f, 0}, {0.5f, 0}, {0, 16}, {Size.x - 28, 66});
    reward.descriptionPlate = &plate.AddComponent<Image>(Sprites::Rounded(33), DeepPlate);
    reward.descriptionPlate->raycastTarget = false;
    // Lets the sprite stretch to the wide plate instead of keeping its own proportions.
    reward.descriptionPlate->preserveAspect = false;
    reward.description =
        &Look::Label(plate, "Description", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {Size.x - 44, 60}}, "",
                     Look::Number(46, Color::White(), TextAlign::Center));
    // One line that shrinks to fit, so a longer label such as "7-DAYS" stays within the plate.
    reward.description->SetWrap(false);
    reward.description->SetAutoSize(true, 24);

    // The count: a pink disc in a dark ring at the top-right corner.
    constexpr float BadgeSize = 80;
    View& badge = tile.AddChild("AmountBadge");
    // Centred 16 units (80 * 0.2) in from the corner, so the disc of radius 40 sticks out 24 units
    // past the top and right edges.
    badge.Place({1, 1}, {0.5f, 0.5f}, {-BadgeSize * 0.2f, -BadgeSize * 0.2f}, {BadgeSize, BadgeSize});
    badge.AddComponent<Image>(Sprites::Disc(), Look::Background).raycastTarget = false;
    View& face = badge.AddChild("AmountBadgeFace");
    // The 6-unit inset leaves the dark disc behind visible as the ring.
    face.Stretch(6);
    face.AddComponent<Image>(Sprites::Disc(), Look::Pink).raycastTarget = false;
    reward.amountNumber =
        &Look::Label(face, "AmountNumber", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {BadgeSize - 20, 60}}, "",
                     Look::Number(44, Look::TextOnLight, TextAlign::Center));
    reward.amountNumber->SetWrap(false);
    reward.amountNumber->SetAutoSize(true, 20);
    reward.amountBadge = &badge;
    // Starts hidden, so a tile not yet configured shows no empty badge.
    badge.SetActive(false);
    return reward;
}

} // namespace idlerig
