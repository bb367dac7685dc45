/*
 * Builds the booster's button and redraws it for the state it is told about. Build creates both
 * panels in the same area and stores the views and colours in public fields. Configure then picks
 * panel, captions and colours from the state flags, while SetProgress and SetTimeText carry the
 * values that change as time runs. Taps go the other way: Start forwards the button's clicks to
 * the Clicked stream. The item keeps no timing or rules of its own.
 */
#include "screens/clickbooster/ClickBoosterItem.h"

#include "screens/common/Look.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/MinerProgressHelper.h"
#include "ui/RectMask.h"
#include "ui/Text.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

#include <fmt/format.h>

namespace idlerig {

namespace {

// The contest pink, deep enough for white text to read on it (more than 4.5 : 1).
constexpr Color ContestFace{0.78F, 0, 0.70F, 1};

// Keeps a caption on one line by shrinking it, down to minSize, instead of wrapping. Returns the
// same text so that calls can be nested.
Text& OneLine(Text& text, float minSize) {
    text.SetWrap(false);
    text.SetAutoSize(true, minSize);
    return text;
}

} // namespace

ClickBoosterItem& ClickBoosterItem::Build(View& parent) {
    View& item = parent.AddChild("ClickBoosterButton");
    item.Stretch();
    auto& depth = item.AddComponent<Look::Depth>();
    depth.shape = Sprites::Rounded(48);
    auto& face = item.AddComponent<Image>(Sprites::Rounded(48), Look::Accent);
    face.preserveAspect = false;
    auto& c = item.AddComponent<ClickBoosterItem>();
    c.button = &item.AddComponent<Button>();
    // These colours are not applied here, apart from the face, which starts with the accent.
    // Configure chooses among them later.
    c.defaultButtonColor = Look::Accent;
    c.eventButtonColor = ContestFace;
    c.disabledButtonColor = Look::Disabled;
    c.activeButtonTextColor = Look::TextOnLight;
    c.disabledButtonTextColor = Color::White();
    c.defaultCTATextColor = Look::TextOnLight;
    c.eventCTATextColor = Color::White();

    // The multiplier on a gold disc at the left.
    View& disc = item.AddChild("BoostCoeff");
    disc.Place({0, 0.5F}, {0, 0.5F}, {18, 0}, {128, 128});
    disc.AddComponent<Image>(Sprites::Disc(), Look::Gold).raycastTarget = false;
    c.boostCoeffText =
        &OneLine(Look::Label(disc, "BoostCoeffText", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {112, 80}}, "x2",
                             Look::Number(58, Look::TextOnLight, TextAlign::Center)),
                 28);
    View& bolt = disc.AddChild("BoostBolt");
    bolt.Place({1, 1}, {0.5F, 0.5F}, {-8, -8}, {52, 52});
    bolt.AddComponent<Image>(Sprites::Art("tap_boost")).raycastTarget = false;

    c.titleText = &OneLine(Look::Label(item, "TitleText", {{0, 1}, {0, 1}, {160, -14}, {240, 58}}, "boost",
                                       {40, Look::TextOnLight, Look::TitleFace, TextAlign::Left}),
                           24);
    // Both pointers name the same text, so colouring buttonText in Configure colours the title.
    c.buttonText = c.titleText;

    View& ready = item.AddChild("InactivePanel");
    ready.Place({0, 0}, {0, 0}, {160, 16}, {240, 76});
    // This panel and the running one occupy the same area to the right of the disc. Configure
    // shows exactly one of them.
    c.inactivePanelGO = &ready;
    c.tapCTAText =
        &OneLine(Look::Label(ready, "TapCTAText", {{0, 0.5F}, {0, 0.5F}, {}, {240, 70}}, "TAP TO BOOST",
                             {38, Look::TextOnLight, FontFace::Bold, TextAlign::Left}),
                 22);

    View& running = item.AddChild("ActivePanel");
    running.Place({0, 0}, {0, 0}, {160, 14}, {240, 88});
    c.activePanelGO = &running;
    // Centred on its place: the sliding fill moves about the track's pivot.
    View& track =
        ViewBuilder::ProgressTrack(running, "Progress", {{0, 0}, {0.5F, 0.5F}, {118, 21}, {236, 30}},
                                   Look::Background, Look::Gold, Look::Accent);
    View& fill = *track.FindChild("ProgressFill");
    // Configure tints this image and sets its alpha, while the helper on the same view receives
    // the progress value.
    c.progressImage = fill.GetComponent<Image>();
    c.progressHelper = &fill.AddComponent<MinerProgressHelper>();
    c.progressHelper->_defaultSprite = Sprites::Rounded(15);
    c.progressHelper->_eventSprite = Sprites::Rounded(15);
    c.timeText = &OneLine(Look::Label(running, "TimeText", {{0, 1}, {0, 1}, {0, 0}, {236, 50}}, "",
                                      Look::Number(42, Look::TextOnLight, TextAlign::Left)),
                          24);
    running.SetActive(false);
    return c;
}

void ClickBoosterItem::Start() {
    // The subscription is kept in a member so that it lasts as long as the item.
    _buttonClicks = button->OnClick([this] { _clicked.Push(Unit{}); });
}

void ClickBoosterItem::Update(double) {
    // A bar that had not started yet when it was set takes its value now.
    if (progressHelper && progressHelper->GetProgress() != _progress)
        progressHelper->Progress(_progress);
}

// With active set, the timer panel shows whatever ready says. With ready alone, the call to tap
// shows. With neither, the timer panel shows the cooldown and the button is disabled.
void ClickBoosterItem::Configure(std::int32_t multiplier, bool active, bool ready, bool isEvent) {
    const bool usable = active || ready;
    activePanelGO->SetActive(!ready || active);
    inactivePanelGO->SetActive(ready && !active);
    button->SetInteractable(usable);
    // White serves two cases, the disabled face and the contest face. The accent face takes the
    // dark caption.
    const Color caption = !usable || isEvent ? disabledButtonTextColor : activeButtonTextColor;
    buttonText->SetColor(caption);
    // The multiplier keeps its dark colour in every state, because the gold disc behind it never
    // changes.
    boostCoeffText->SetColor(Look::TextOnLight);
    timeText->SetColor(caption);
    tapCTAText->SetColor(isEvent ? eventCTATextColor : defaultCTATextColor);
    // Look::Depth reads this image's colour when it draws, so the button's rim follows the new
    // face without further work.
    if (auto* face = GetView().GetComponent<Image>())
        face->color = usable ? (isEvent ? eventButtonColor : defaultButtonColor) : disabledButtonColor;
    progressHelper->SetProgressSprite(isEvent ? "event" : "default");
    progressImage->color = isEvent ? Look::Pink : Look::Gold;
    // The text is formatted again only when the number changes. The initial -1 makes the first
    // call with an ordinary multiplier, such as 2, write "x2".
    if (multiplier != _shownMultiplier) {
        _shownMultiplier = multiplier;
        boostCoeffText->SetText(fmt::format("x{}", multiplier));
    }
    titleText->SetText(ready || active ? "boost" : "boost cooldown");
    // The bar is dimmed to half during the cooldown, to tell it from a running booster's bar.
    progressImage->SetAlpha(ready || active ? 1.F : 0.5F);
}

void ClickBoosterItem::SetProgress(float progress) {
    // Remembered so that Update can hand the value over again if the helper reports a different
    // one.
    _progress = progress;
    progressHelper->Progress(progress);
}

void ClickBoosterItem::SetTimeText(std::string_view timeLeft) {
    timeText->SetText(timeLeft);
}

} // namespace idlerig
