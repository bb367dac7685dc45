/*
 * Assembles the view tree of one card and hands its parts to a MinerPresenter, which fills and
 * switches them later. Build lays out two faces on the same card: one for a line that is owned,
 * one for a line still to be unlocked. Texts and coin pictures start empty, because the presenter
 * sets them from its generator. Build also registers the clips and animator states that the
 * presenter plays by name, so those names must agree on both sides. The card ends up inactive and
 * is switched on when the presenter is spawned.
 */
#include "screens/miner/MinerCardView.h"

#include "screens/common/Look.h"
#include "screens/miner/AnimNames.h"
#include "screens/miner/MinerPresenter.h"
#include "ui/Animation.h"
#include "ui/AutobarAnim.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/MinerProgressHelper.h"
#include "ui/RectMask.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

namespace {

using Look::Placement;

// Top-left anchored placement (x right, y down from the card's top edge).
Placement TopLeft(float x, float y, Vec2 size) {
    // Canvas y grows upwards, so the distance down is negated: TopLeft(136, 26, ...) puts the
    // top-left corner at {136, -26} from the card's corner.
    return {{0, 1}, {0, 1}, {x, -y}, size};
}

// Adds a picture that takes no taps, so it doesn't block a button below it. The sprite may be
// null; the two coin icons are made that way and get theirs in MinerPresenter::InitializeViews.
Image& Picture(View& parent, const std::string& name, const Placement& at, Sprite sprite) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite));
    image.raycastTarget = false;
    return image;
}

// Copies the enum's name into a string for clip registration. PlayAnimOneShot looks clips up by
// the same AnimName text, so a clip registered under other words would not be found.
std::string Clip(AnimNames name) {
    return std::string(AnimName(name));
}

// The track of a bar: a rounded well, and inside it a clip a little narrower and lower than the
// track, so a bar sliding in from the left never shows a corner outside the rounded track.
View& BarTrack(View& parent, const std::string& name, const Placement& at, View*& clip) {
    // Half the height as corner radius gives fully round ends. For the 270 x 56 bars the radius is
    // 28 and the clip inside measures 250 x 40, which is why their fills use a radius of 20, half
    // of 40.
    View& track = Look::Well(parent, name, at, at.size.y / 2);
    View& mask = track.AddChild(name + "Clip");
    mask.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {at.size.x - 20, at.size.y - 16});
    mask.AddComponent<RectMask>();
    clip = &mask;
    return track;
}

} // namespace

// Creates the views and stores pointers to them in the presenter. The returned reference is to a
// component of the new card, so it lives only as long as that card's view.
MinerPresenter& MinerCardView::Build(View& parent) {
    View& card = Look::Card(parent, "MinerCard", {{0.5f, 1}, {0.5f, 1}, {}, Size}, Look::Panel, 44);
    card.GetComponent<Image>()->raycastTarget = false;
    auto& p = card.AddComponent<MinerPresenter>();

    // --- owned face ---
    View& active = card.AddChild("ActiveStateObject");
    active.Stretch();
    p.activeStateObject = &active;

    // Coin and rig picture share the left edge at 28. The coin frame ends 114 below the top (22 +
    // 92), which is 286 above the bottom, and the rig picture reaches up to 278, leaving a gap of
    // 8.
    View& coinFrame = active.AddChild("CoinFrame");
    coinFrame.Place({0, 1}, {0, 1}, {28, -22}, {92, 92});
    coinFrame.AddComponent<Image>(Sprites::Disc(), Look::Background).raycastTarget = false;
    p.activeCoinIcon =
        &Picture(coinFrame, "ActiveCoinIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {78, 78}}, nullptr);
    p.coinName = &Look::Label(active, "CoinName", TopLeft(136, 26, {380, 84}), "", Look::Name());
    p.coinName->SetFontSize(54);
    // Wrapping is off so a long coin name stays on one line and is left to the auto size; the rig
    // count begins at x 520, just after this label's right edge at 516.
    p.coinName->SetWrap(false);
    p.coinName->SetAutoSize(true, 30);

    // The rig picture: tap to mine.
    View& rig = active.AddChild("ActivateMinerButton");
    rig.Place({0, 0}, {0, 0}, {28, 28}, {250, 250});
    rig.AddComponent<Look::Depth>().shape = Sprites::Rounded(40);
    rig.AddComponent<Image>(Sprites::Rounded(40), Look::PanelRaised).preserveAspect = false;
    p.activateMinerButton = &rig.AddComponent<Button>();
    // The presenter plays these three on the button's view: RigCTAanim when a manual line stops
    // and waits for a tap, RigClickAnim on the tap, and RigLogoAnim after rigs were bought.
    auto& rigClips = rig.AddComponent<Animation>();
    rigClips.AddClip(AnimationClip::Pulse(Clip(AnimNames::RigCTAanim), 0.05f, 1.1));
    rigClips.AddClip(AnimationClip::Punch(Clip(AnimNames::RigClickAnim), 0.1f, 0.22));
    rigClips.AddClip(AnimationClip::Punch(Clip(AnimNames::RigLogoAnim), 0.18f, 0.35));
    // One level below the button, so the device keeps its colours while the line mines (the
    // button is unusable then).
    View& holder = rig.AddChild("RigPicture");
    holder.Stretch();
    View& device = holder.AddChild("UpgradeIcon");
    device.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 8}, {206, 206});
    p.upgradeIcon = &device.AddComponent<Image>(Sprites::Art("rig_phone"));
    p.upgradeIcon->raycastTarget = false;
    p.rigImageAnimator = &device.AddComponent<Animator>();
    // OnUpgradeLevel plays the state named by the clip of the matching upgrade entity, so a new
    // tier in the settings needs a state of that name here. The states differ by name only and
    // share one bobbing motion.
    for (const char* state : {"RigPhone", "RigTablet", "RigConsole", "RigCpu", "RigUsbMiner", "RigGpu",
                              "RigFpga", "RigAsic", "RigCloudMining", "RigMiningPool"})
        p.rigImageAnimator->AddState(AnimationClip::Bob(state, 7, 0.45));
    // The device stands still until the line starts mining; OnActiveStateChanged turns the
    // animator on and off.
    p.rigImageAnimator->enabled = false;

    // Rig count at the right of the top row; the middle column: milestones, profit per cycle,
    // progress and cycle time.
    p.rigCountText = &Look::Label(active, "RigCountText", TopLeft(520, 30, {170, 70}), "",
                                  Look::Number(52, Look::Accent, TextAlign::Right));
    p.rigCountText->SetWrap(false);
    p.rigCountText->SetAutoSize(true, 28);
    View& dots = active.AddChild("Milestones");
    dots.Place({0, 1}, {0, 1}, {304, -128}, {386, 44});
    p.milestones = &dots;
    // ShowMilestones pairs these dots with AllMinerCountMilestones by index, so the labels must
    // keep the same order and values as that array.
    const char* counts[] = {"25", "50", "100", "200", "400"};
    for (int i = 0; i < 5; ++i) {
        View& dot = dots.AddChild(std::string("Milestone") + counts[i]);
        // A step of 78 with a width of 72 leaves gaps of 6. The fifth pill starts at 312 and ends
        // at 384, within the row's 386.
        dot.Place({0, 0.5f}, {0, 0.5f}, {i * 78.f, 0}, {72, 44});
        auto& pill = dot.AddComponent<Image>(Sprites::Rounded(22), Look::PanelRaised);
        pill.raycastTarget = false;
        pill.preserveAspect = false;
        // The label has to stay the pill's first child, since ShowMilestones looks for the text to
        // recolour at child 0.
        auto& label = Look::Label(dot, std::string("MilestoneText") + counts[i],
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {68, 40}}, counts[i],
                                  {28, Look::TextMuted, Look::NumberFace, TextAlign::Center});
        label.SetWrap(false);
    }
    // The amount comes as two texts, number and unit, because the presenter writes them separately
    // and then adds the plus sign to one and "BTC" to the other.
    auto earning = Look::Amount(active, "ExpectedEarningText", TopLeft(304, 184, {390, 70}),
                                Look::Number(64, Look::TextOnDark), 34);
    p.expectedEarningText = earning.number;
    p.expectedEarningDescription = earning.unit;

    View* progressClip = nullptr;
    View& track = BarTrack(active, "ProgressTrack", {{0, 0}, {0, 0}, {304, 30}, {270, 56}}, progressClip);
    // The presenter hides or shows the whole track through this pointer, which takes the clip and
    // the fill along, while the helper on the fill itself shows the progress.
    p.progressBar = &track;
    View& bar = progressClip->AddChild("Progress");
    bar.Stretch();
    // One shape for both looks; the presenter gives the main game's and the contest's colours.
    auto& barImage = bar.AddComponent<Image>(Sprites::Rounded(20), Look::Accent);
    barImage.preserveAspect = false;
    barImage.raycastTarget = false;
    p._minerProgressHelper = &bar.AddComponent<MinerProgressHelper>();
    p._minerProgressHelper->_defaultSprite = Sprites::Rounded(20);
    p._minerProgressHelper->_eventSprite = Sprites::Rounded(20);

    View* autoClip = nullptr;
    // Lies exactly over the progress track, with the same position and size. CheckAutoProgressBar
    // keeps one of the two visible at a time.
    View& autoTrack = BarTrack(active, "Autobar", {{0, 0}, {0, 0}, {304, 30}, {270, 56}}, autoClip);
    View& running = autoClip->AddChild("AutobarFill");
    running.Stretch();
    auto& runningImage = running.AddComponent<Image>(Sprites::Rounded(20), Look::Gold);
    runningImage.preserveAspect = false;
    runningImage.raycastTarget = false;
    auto& autobar = running.AddComponent<AutobarAnim>();
    autobar.orangeSprite = Sprites::Rounded(20);
    autobar.blueSprite = Sprites::Rounded(20);
    for (int i = 0; i < 2; ++i) {
        View& stripe = running.AddChild("AutoPart" + std::to_string(i + 1));
        // The stripes start out of sight: centred at x -60 and 70 wide, they end at -25, left of
        // the clip's edge. Their height of 40 fills the clip.
        stripe.Place({0, 0.5f}, {0.5f, 0.5f}, {-60, 0}, {70, 40});
        auto& image = stripe.AddComponent<Image>(Sprites::Art("stripe"), Color{1, 1, 1, 0.45f});
        image.preserveAspect = false;
        image.raycastTarget = false;
        (i == 0 ? autobar.autoPart1 : autobar.autoPart2) = &stripe;
    }
    p.autobar = &autoTrack;
    // A new card shows the ordinary progress bar until the presenter finds a line that runs by
    // itself fast enough.
    autoTrack.SetActive(false);
    // Beside the bar, not on it: readable whatever the bar's fill.
    p.periodText = &Look::Label(active, "PeriodText", {{0, 0}, {0, 0}, {584, 28}, {120, 60}}, "",
                                {34, Look::TextOnDark, Look::NumberFace, TextAlign::Left});
    p.periodText->SetWrap(false);
    p.periodText->SetAutoSize(true, 20);

    // The buy button, with its glow behind it.
    View& glow = active.AddChild("RigButtonGlow");
    // The glow sticks out 14 on each side of the 340 x 304 button: it is 28 wider and 28 higher,
    // and its right margin is 12 instead of 26. Changing the button's size or place means changing
    // both.
    glow.Place({1, 0.5f}, {1, 0.5f}, {-12, -12}, {368, 332});
    glow.AddComponent<Image>(Sprites::Rounded(56), Look::Accent.WithAlpha(0.5f)).raycastTarget = false;
    glow.GetComponent<Image>()->preserveAspect = false;
    glow.AddComponent<Animation>().AddClip(AnimationClip::Pulse("GlowPulse", 0.03f, 1.4));
    p.rigButtonGlow = &glow;
    View& buy = active.AddChild("BuyNewRigsButton");
    buy.Place({1, 0.5f}, {1, 0.5f}, {-26, -12}, {340, 304});
    buy.AddComponent<Look::Depth>().shape = Sprites::Rounded(44);
    buy.AddComponent<Image>(Sprites::Rounded(44), Look::Accent).preserveAspect = false;
    p.buyNewRigsButton = &buy.AddComponent<Button>();
    auto& buyClips = buy.AddComponent<Animation>();
    buyClips.AddClip(AnimationClip::Punch(Clip(AnimNames::BuyRigAvailableAnim), 0.1f, 0.3));
    buyClips.AddClip(AnimationClip::Punch(Clip(AnimNames::BuyRigTappedAnim), 0.12f, 0.25));
    // The outline takes no taps, so they reach the button it covers.
    View& outline = buy.AddChild("BuyOutline");
    outline.Stretch();
    outline.AddComponent<Image>(Sprites::Rounded(44, 4), Look::Accent.WithAlpha(0.6f)).raycastTarget = false;
    outline.GetComponent<Image>()->preserveAspect = false;
    p.rigBuyCountText = &Look::Label(buy, "RigBuyCountText", {{0.5f, 1}, {0.5f, 1}, {0, -16}, {310, 58}}, "",
                                     {44, Look::TextOnLight, Look::TitleFace, TextAlign::Center});
    p.rigBuyCountText->SetWrap(false);
    p.rigBuyCountText->SetAutoSize(true, 26);
    View& line = buy.AddChild("RigButtonDelimeter");
    line.Place({0.5f, 1}, {0.5f, 0.5f}, {0, -84}, {270, 4});
    // Drawn without a sprite, as a plain 4 high line; SetRigButtonAvailable recolours it together
    // with the texts.
    p.rigButtonDelimeter = &line.AddComponent<Image>(nullptr, Look::TextOnLight);
    p.rigButtonDelimeter->raycastTarget = false;
    auto price = Look::Amount(buy, "PriceText", {{0.5f, 1}, {0.5f, 1}, {0, -96}, {316, 88}},
                              {70, Look::TextOnLight, Look::NumberFace, TextAlign::Center}, 36);
    p.priceText = price.number;
    p.priceTextDescription = price.unit;
    p.nextRigName = &Look::Label(buy, "NextRigName", {{0.5f, 0}, {0.5f, 0}, {0, 14}, {310, 44}}, "",
                                 {30, Look::TextOnLight, FontFace::Regular, TextAlign::Center});
    p.nextRigName->SetWrap(false);

    // --- locked face: the art fades while the unlock is not affordable; the texts stay readable ---
    View& locked = card.AddChild("InactiveStateObject");
    locked.Stretch();
    // CheckPriceToActivateMiner sets this group's alpha to 0.3 or 1. The fade covers the coin and
    // the unlock button because both are children of this view.
    p.inactiveStateObject = &locked.AddComponent<CanvasGroup>();
    View& bigCoin = locked.AddChild("InactiveCoinFrame");
    bigCoin.Place({0, 0.5f}, {0, 0.5f}, {36, 0}, {230, 230});
    bigCoin.AddComponent<Image>(Sprites::Disc(), Look::Background).raycastTarget = false;
    p.inactiveCoinIcon =
        &Picture(bigCoin, "InactiveCoinIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {196, 196}}, nullptr);
    View& unlock = Look::TextButton(locked, "InactiveButton", {{1, 0.5f}, {1, 0.5f}, {-30, 0}, {320, 190}},
                                    "UNLOCK", Look::ButtonKind::Gold, 56);
    // Relies on Look::TextButton having put an Animation and a Button on the view; both are used
    // here without a null check.
    unlock.GetComponent<Animation>()->AddClip(
        AnimationClip::Shake(Clip(AnimNames::MinerUnlockAvailable), 7, 0.5));
    p.inactiveButton = unlock.GetComponent<Button>();

    // A sibling of the faded face rather than a child, so the group's alpha does not reach it. The
    // presenter therefore has to switch this view together with the locked face.
    View& lockedTexts = card.AddChild("InactiveTexts");
    lockedTexts.Stretch();
    p.inactiveTexts = &lockedTexts;
    p.inactiveCoinName =
        &Look::Label(lockedTexts, "InactiveCoinName", TopLeft(300, 70, {400, 80}), "", Look::Name());
    p.inactiveCoinName->SetFontSize(56);
    p.inactiveCoinName->SetWrap(false);
    p.inactiveCoinName->SetAutoSize(true, 30);
    Look::Label(lockedTexts, "InactivePriceCaption", TopLeft(300, 160, {400, 50}), "Unlock for",
                Look::Caption(TextAlign::Left));
    auto unlockPrice = Look::Amount(lockedTexts, "InactivePriceText", TopLeft(300, 210, {400, 84}),
                                    Look::Number(72, Look::Gold), 36);
    p.inactivePriceText = unlockPrice.number;
    p.inactivePriceDescription = unlockPrice.unit;

    // OnSpawned activates the card once it has a generator to show.
    card.SetActive(false);
    return p;
}

} // namespace idlerig
