/*
 * Builds the views of the header and the two side panels. Each builder puts its presenter on the
 * root it is given, creates the views under that root, stores pointers to them in the presenter's
 * fields and returns the presenter. No click handlers are attached here; the builders only
 * register animation clips, under names taken from AnimNames, for later playing by name. Views
 * that depend on game state, such as the skip and quick-run buttons, start inactive. The local
 * helpers cover placement, pills, one-line texts and the two looks of the toggle.
 */
#include "screens/header/HeaderView.h"

#include "screens/common/Look.h"
#include "screens/header/PlaygroundBottomSidePanelPresenter.h"
#include "screens/header/PlaygroundHeaderPresenter.h"
#include "screens/header/PlaygroundTopSidePanelPresenter.h"
#include "screens/header/TextRow.h"
#include "screens/miner/AnimNames.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/CustomToggle.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

namespace {

using Look::Placement;

// Top-left (x right, y down from the parent's top edge) and top-right placements.
Placement TopLeft(float x, float y, Vec2 size) {
    // The pivot is the box's own top-left corner, so TopLeft(146, 28, size) puts that corner at
    // {146, -28}.
    return {{0, 1}, {0, 1}, {x, -y}, size};
}
// Here x counts inwards from the right edge: TopRight(30, 40, size) gives {-30, -40}, and the
// box's right side ends 30 units inside the parent. The same numbers therefore mirror a TopLeft
// layout.
Placement TopRight(float x, float y, Vec2 size) {
    return {{1, 1}, {1, 1}, {-x, -y}, size};
}
Placement LeftMiddle(float x, Vec2 size) {
    return {{0, 0.5F}, {0, 0.5F}, {x, 0}, size};
}

// A picture never takes raycasts, so one lying on a button leaves the tap to the button. The
// sprite may be nullptr when it is assigned later, as for the contest cup and the quick-run logo.
Image& PictureImage(View& parent, const std::string& name, const Placement& at, Sprite sprite,
                    Color tint = Color::White()) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    image.raycastTarget = false;
    return image;
}

std::string Clip(AnimNames name) {
    return std::string(AnimName(name));
}

// Shrinks a long text towards minSize instead of breaking it into lines. It returns its argument,
// so a call can wrap a Look::Label in place.
Text& OneLine(Text& text, float minSize) {
    text.SetWrap(false);
    text.SetAutoSize(true, minSize);
    return text;
}

// A recessed pill that is its own label: hiding the text hides the pill.
Text& WellText(View& parent, const std::string& name, const Placement& at, const Look::TextStyle& style) {
    View& well = Look::Well(parent, name, at, at.size.y / 2);
    auto& text = well.AddComponent<Text>();
    text.SetFontSize(style.size);
    text.SetFace(style.face);
    text.SetColor(style.color);
    text.SetAlignment(style.align);
    // The lower limit follows the style: a countdown of size 48 may shrink to 24.
    return OneLine(text, style.size * 0.5F);
}

// A pill button with a depth and the press/pop feedback of every Button.
View& Pill(View& parent, const std::string& name, const Placement& at, Color face) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    // Half the height gives fully round ends, 62 for a pill 124 high. The depth uses the same
    // outline as the face, so the two stay matched.
    const float radius = at.size.y / 2;
    auto& depth = v.AddComponent<Look::Depth>();
    depth.shape = Sprites::Rounded(radius);
    depth.shadowOffset = 9;
    depth.rim = 4;
    v.AddComponent<Image>(Sprites::Rounded(radius), face).preserveAspect = false;
    // Callers fetch the Button and the Animation back with GetComponent, so both must be present
    // on each pill. The Animation starts without clips.
    v.AddComponent<Button>();
    v.AddComponent<Animation>();
    return v;
}

// One look of the auto-exchange toggle: the track, its knob at one end and "AUTO" at the other.
CanvasGroup& ToggleLook(View& toggle, const char* name, Color track, Color knob, Color caption,
                        bool knobRight) {
    View& look = toggle.AddChild(name);
    look.Stretch();
    auto& group = look.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    // Read from the toggle because this look is stretched and has no size of its own. The toggle
    // must be placed before this call. For {206, 124} the radius is 62 and the knob 100.
    const Vec2 size = toggle.SizeDelta();
    const float radius = size.y / 2;
    look.AddComponent<Image>(Sprites::Rounded(radius), track).raycastTarget = false;
    look.GetComponent<Image>()->preserveAspect = false;
    const float knobSize = size.y - 24;
    View& k = look.AddChild(std::string(name) + "Knob");
    // Anchor, pivot and offset change sides together, which keeps the knob 12 units inside
    // whichever end it sits at.
    k.Place({knobRight ? 1.F : 0.F, 0.5F}, {knobRight ? 1.F : 0.F, 0.5F}, {knobRight ? -12.F : 12.F, 0},
            {knobSize, knobSize});
    k.AddComponent<Image>(Sprites::Disc(), knob).raycastTarget = false;
    // The caption keeps to the half away from the knob, clear of it.
    const float captionWidth = size.x - knobSize - 36;
    auto& label = Look::Label(look, std::string(name) + "Text",
                              {{knobRight ? 0.F : 1.F, 0.5F},
                               {knobRight ? 0.F : 1.F, 0.5F},
                               {knobRight ? 14.F : -14.F, 0},
                               {captionWidth, size.y - 20}},
                              "AUTO", {44, caption, Look::TitleFace, TextAlign::Center});
    OneLine(label, 24);
    return group;
}

} // namespace

PlaygroundHeaderPresenter& HeaderView::BuildHeader(View& root) {
    auto& p = root.AddComponent<PlaygroundHeaderPresenter>();
    // The zero size is only a start, as Stretch then ties the panel to the root with a margin of
    // 12.
    View& panel = Look::Card(root, "HeaderPanel", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {0, 0}}, Look::Panel, 48);
    panel.Stretch(12);
    // The background lets taps through, so only the controls on it respond.
    panel.GetComponent<Image>()->raycastTarget = false;

    // BTC at the left, USD at the right: icon, number and its unit under it.
    PictureImage(panel, "BtcIcon", TopLeft(30, 40, {104, 104}), Sprites::Art("btc"));
    auto btc = Look::Amount(panel, "BitcointAmountText", TopLeft(146, 28, {300, 96}),
                            Look::Number(Look::TextSize::BigNumber, Look::TextOnDark, TextAlign::Left), 34);
    p.BitcointAmountText = btc.number;
    p.BitcointAmountDescriptionText = btc.unit;
    // Same offsets as the BTC side, counted from the right. In both, the icon ends at 134 and the
    // number begins at 146, 12 units on.
    PictureImage(panel, "UsdIcon", TopRight(30, 40, {104, 104}), Sprites::Art("usd"));
    auto usd = Look::Amount(panel, "UsdAmountText", TopRight(146, 28, {300, 96}),
                            Look::Number(Look::TextSize::BigNumber, Look::TextOnDark, TextAlign::Right), 34);
    p.UsdAmountText = usd.number;
    p.UsdAmountDescriptionText = usd.unit;

    // The exchange button inside its countdown ring.
    const Placement centre{{0.5F, 1}, {0.5F, 0.5F}, {0, -140}, {236, 236}};
    PictureImage(panel, "ExchangeRingTrack", centre, Sprites::Ring(0.11F), Look::Background);
    Image& ring = PictureImage(panel, "ExchangeCircleLoader", centre, Sprites::Ring(0.11F), Look::Gold);
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = 2;
    ring.fillClockwise = true;
    // An empty fill leaves only the track visible until a countdown writes an amount. Track and
    // loader share sprite and placement, so the fill covers the track exactly.
    ring.fillAmount = 0;
    p.exchangeCircleLoader = &ring;
    View& exchange =
        Look::IconButton(panel, "ExchangeButton", {{0.5F, 1}, {0.5F, 0.5F}, {0, -140}, {184, 184}},
                         "menu_exchange", Look::ButtonKind::Primary);
    exchange.GetComponent<Animation>()->AddClip(
        AnimationClip::Punch(Clip(AnimNames::ExchButAnim), 0.14F, 0.3));
    p.exchangeButton = exchange.GetComponent<Button>();
    // The seconds to the next automatic exchange, on the button under its arrows.
    p.exchangeTimerText =
        &OneLine(Look::Label(exchange, "ExchangeTimerText", {{0.5F, 0}, {0.5F, 0}, {0, 10}, {70, 50}}, "",
                             Look::Number(42, Look::TextOnLight, TextAlign::Center)),
                 24);
    // Hidden from the start, since the text is empty and no countdown is running yet.
    p.exchangeTimerText->GetView().SetActive(false);

    // The line under the balances: this run's BTC, and the gems.
    View& run = panel.AddChild("RunEarnings");
    // The pivot is at mid-height, so 62 is the row's centre line above the panel's bottom. The
    // gems well uses the same 62, which keeps both level.
    run.Place({0, 0}, {0, 0.5F}, {36, 62}, {640, 70});
    auto& runRow = run.AddComponent<TextRow>();
    runRow.gap = 12;
    Text& runCaption = Look::Label(run, "RunEarningsCaption", LeftMiddle(0, {120, 64}),
                                   "Run:", {40, Look::TextMuted, FontFace::Bold, TextAlign::Left});
    p.runEarningsText = &Look::Label(run, "RunEarningsText", LeftMiddle(0, {200, 70}), "",
                                     Look::Number(52, Look::Gold, TextAlign::Left));
    p.runEarningsDesText = &Look::Label(run, "RunEarningsDesText", LeftMiddle(0, {260, 64}), "",
                                        {38, Look::TextMuted, FontFace::Regular, TextAlign::Left});
    // All three labels are placed at x = 0; their order in this list and the gap are what the row
    // has to set them side by side. A label left out of the list would stay on top of the first.
    runRow.texts = {&runCaption, p.runEarningsText, p.runEarningsDesText};
    for (Text* t : runRow.texts)
        t->SetWrap(false);

    // The icon spans 14 to 74 and the line of texts 84 to 284, so 16 of the 300 units stay free at
    // the right end.
    View& gems = Look::Well(panel, "Gems", {{1, 0}, {1, 0.5F}, {-30, 62}, {300, 76}}, 38);
    PictureImage(gems, "GemIcon", LeftMiddle(14, {60, 60}), Sprites::Art("gem"));
    View& gemsLine = gems.AddChild("GemsLine");
    gemsLine.Place({0, 0.5F}, {0, 0.5F}, {84, 0}, {200, 70});
    auto& gemsRow = gemsLine.AddComponent<TextRow>();
    gemsRow.gap = 8;
    p.gemsText = &Look::Label(gemsLine, "GemsText", LeftMiddle(0, {120, 66}), "",
                              Look::Number(50, Look::Accent, TextAlign::Left));
    p.gemsDescriptionText = &Look::Label(gemsLine, "GemsDescriptionText", LeftMiddle(0, {120, 60}), "",
                                         {32, Look::TextMuted, FontFace::Regular, TextAlign::Left});
    gemsRow.texts = {p.gemsText, p.gemsDescriptionText};
    for (Text* t : gemsRow.texts)
        t->SetWrap(false);
    return p;
}

PlaygroundTopSidePanelPresenter& HeaderView::BuildTopSidePanel(View& root) {
    auto& p = root.AddComponent<PlaygroundTopSidePanelPresenter>();
    // Everything visible hangs under this child, so hiding the content leaves the root, and the
    // presenter on it, active.
    View& content = root.AddChild("TopSidePanel");
    content.Stretch();
    p.content = &content;

    // The time skip, or its cooldown in the same place.
    View& skip = Pill(content, "SkipButton", LeftMiddle(30, {236, 124}), Look::Violet);
    PictureImage(skip, "SkipIcon", LeftMiddle(12, {100, 100}), Sprites::Art("warp"));
    OneLine(Look::Label(skip, "SkipButtonText", LeftMiddle(112, {112, 90}), "1-DAY",
                        {40, Look::TextOnDark, Look::TitleFace, TextAlign::Center}),
            24);
    p.skipButton = skip.GetComponent<Button>();
    skip.SetActive(false); // offered once a line has a bot
    // The countdown: a recessed pill with the time left, in the button's place.
    auto& countdown = WellText(content, "SkipDescText", LeftMiddle(30, {236, 124}),
                               Look::Number(48, Look::TextOnDark, TextAlign::Center));
    p.skipDescText = &countdown;
    countdown.GetView().SetActive(false);

    // The contest button: its cup shows whether the contest is open to join; the contest screen
    // writes the label.
    View& contest = Pill(content, "ContestButton", LeftMiddle(290, {250, 124}), Look::PanelRaised);
    p.contestButtonImage = &PictureImage(contest, "ContestButtonImage", LeftMiddle(10, {104, 104}), nullptr);
    // Both sprites are kept in the presenter, so the cup can change without another lookup. The
    // image gets the available one to begin with, as it was created without a sprite.
    p.eventAvailableSprite = Sprites::Art("contest_available");
    p.eventUnavailableSprite = Sprites::Art("contest_unavailable");
    p.contestButtonImage->sprite = p.eventAvailableSprite;
    OneLine(Look::Label(contest, "ContestButtonText", LeftMiddle(112, {128, 96}), "CONTEST",
                        {32, Look::TextOnDark, Look::TitleFace, TextAlign::Center}),
            18);
    p.contestButton = contest.GetComponent<Button>();
    contest.SetActive(false);
    return p;
}

PlaygroundBottomSidePanelPresenter& HeaderView::BuildBottomSidePanel(View& root) {
    auto& p = root.AddComponent<PlaygroundBottomSidePanelPresenter>();

    // This panel has no content child: its controls sit directly under the root and are shown or
    // hidden one by one.
    View& modifier = Pill(root, "SwitchBuyRigModifier", LeftMiddle(14, {140, 124}), Look::PanelRaised);
    modifier.GetComponent<Animation>()->AddClip(
        AnimationClip::Punch(Clip(AnimNames::mpClickAnim), 0.12F, 0.25));
    OneLine(Look::Label(modifier, "SwitchBuyRigCaption", {{0.5F, 1}, {0.5F, 1}, {0, -10}, {120, 34}}, "BUY",
                        {28, Look::TextMuted, Look::TitleFace, TextAlign::Center}),
            18);
    // The "X1" is only a starting text; the presenter rewrites it when the modifier changes.
    p.switchBuyRigText =
        &OneLine(Look::Label(modifier, "SwitchBuyRigText", {{0.5F, 0}, {0.5F, 0}, {0, 10}, {120, 72}}, "X1",
                             Look::Number(60, Look::Gold, TextAlign::Center)),
                 28);
    p.switchBuyRigModifier = modifier.GetComponent<Button>();

    View& toggle = root.AddChild("AutoExchangeToggle");
    // Has to come before the ToggleLook calls, which take their measurements from this size.
    toggle.Place({0, 0.5F}, {0, 0.5F}, {168, 0}, {206, 124});
    toggle.AddComponent<Look::Depth>().shape = Sprites::Rounded(62);
    // Transparent, and there to receive taps, because both looks have raycasts blocked off in
    // their groups.
    toggle.AddComponent<Image>(Sprites::Rounded(62), Color::Clear()).preserveAspect = false;
    CanvasGroup& off =
        ToggleLook(toggle, "AutoExchangeOff", Look::PanelRaised, Look::TextMuted, Look::TextOnDark, false);
    CanvasGroup& on =
        ToggleLook(toggle, "AutoExchangeOn", Look::Accent, Color::White(), Look::TextOnLight, true);
    // Both looks are built opaque. Clearing this one matches a toggle that starts off; the
    // presenter turns it on afterwards if the preference says so.
    on.alpha = 0;
    auto& custom = toggle.AddComponent<CustomToggle>();
    custom.ActiveCG = &on;
    custom.InactiveCG = &off;
    custom.transitionDuration = 0.15F;
    toggle.AddComponent<Animation>().AddClip(
        AnimationClip::Punch(Clip(AnimNames::autoClickAnim), 0.1F, 0.25));
    p.autoExchangeToggle = &custom;

    View& quick = Look::IconButton(root, "ForgottenMinerButton", {{1, 0.5F}, {1, 0.5F}, {-24, 0}, {124, 124}},
                                   "quick_run", Look::ButtonKind::Secondary);
    auto& quickClips = *quick.GetComponent<Animation>();
    // The presenter plays the first clip when it shows the button and the second on a click.
    quickClips.AddClip(AnimationClip::PopIn(Clip(AnimNames::qrunAppearAnim), 0.3));
    quickClips.AddClip(AnimationClip::Punch(Clip(AnimNames::qrunClickAnim), 0.14F, 0.25));
    // The line's coin fills the button; the play sign of the icon stays at its corner.
    View* icon = quick.FindChild("ForgottenMinerButtonIcon");
    // The centre lies 18 units in from the bottom right corner, and half the icon is 24, so it
    // sticks out by 6 on both sides.
    icon->Place({1, 0}, {0.5F, 0.5F}, {-18, 18}, {48, 48});
    p.quckRunLogo = &PictureImage(quick, "QuckRunLogo", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {88, 88}}, nullptr);
    // The logo was added after the icon and would cover it; this brings the icon back in front.
    // The badge is created later still and ends up last.
    icon->SetAsLastSibling();
    View& badge = Look::Badge(quick, "QuickrunBadge", "0", 52);
    p.quickrunBadge = badge.FindChild("QuickrunBadgeText")->GetComponent<Text>();
    p.forgottenMinerButton = quick.GetComponent<Button>();
    // Stays hidden until the presenter finds an owned line that is idle.
    quick.SetActive(false);
    return p;
}

} // namespace idlerig
