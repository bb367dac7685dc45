/*
 * Builds the exchange popup's view tree and hands the controls to its presenter; it wires no
 * behaviour of its own. Build creates the screen first, puts the presenter on the screen's root,
 * and then fills the presenter's fields while laying out the card from top to bottom. The fields
 * are plain pointers to components inside that tree, and the returned Parts point into it too. The
 * four share options are toggles that join one option group through a pointer to it.
 */
#include "screens/exchange/ExchangePopupView.h"

#include "screens/common/Look.h"
#include "screens/exchange/ExchangePopupPresenter.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/CustomToggle.h"
#include "ui/Image.h"
#include "ui/LineChart.h"
#include "ui/View.h"

#include <string>

namespace idlerig::ExchangePopupView {

namespace {
using Look::Placement;

// Hangs a box from the parent's top edge, centred. The y axis points up, so the distance down is
// negated: Top(200, {900, 100}) gives position {0, -200}, and the box covers 200 to 300 below the
// edge.
Placement Top(float y, Vec2 size, float x = 0) {
    return {{0.5f, 1}, {0.5f, 1}, {x, -y}, size};
}

// A share option: an "off" face (raised dark, white caption) and an "on" face (accent, dark
// caption) that fade into each other.
CustomToggle& ShareOption(View& group, const std::string& name, const Placement& at,
                          const std::string& caption, bool on) {
    View& v = group.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    // Invisible, but it stands for the whole option when tapped, since both faces below give up
    // raycasts.
    v.AddComponent<Image>(nullptr, Color::Clear());
    auto face = [&](const char* suffix, Color fill, Color text, float alpha) -> CanvasGroup& {
        View& f =
            Look::Card(v, name + suffix, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, fill, at.size.y / 2);
        f.GetComponent<Image>()->raycastTarget = false;
        auto& cg = f.AddComponent<CanvasGroup>();
        // Covers the face's label as well, so neither face can take a tap, whatever its alpha.
        cg.blocksRaycasts = false;
        cg.alpha = alpha;
        Text& t = Look::Label(f, name + suffix + "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, caption,
                              {Look::TextSize::Label, text, Look::TitleFace, TextAlign::Center});
        t.SetWrap(false);
        return cg;
    };
    // The starting alphas have to agree with the IsOn set below, or the option would show the
    // wrong face until its first change.
    CanvasGroup& off = face("Off", Look::PanelRaised, Look::TextOnDark, on ? 0.f : 1.f);
    CanvasGroup& onFace = face("On", Look::Accent, Look::TextOnLight, on ? 1.f : 0.f);
    auto& toggle = v.AddComponent<CustomToggle>();
    toggle.IsOn = on;
    toggle.ActiveCG = &onFace;
    toggle.InactiveCG = &off;
    toggle.transitionDuration = 0.15f;
    v.AddComponent<Animation>().AddClip(AnimationClip::Punch("autoClickAnim"));
    return toggle;
}
} // namespace

Parts Build(View& layer) {
    Look::ScreenParts screen = Look::Screen(layer, "ExchangePopup", "Exchange", {1005, 1880});
    Parts parts;
    parts.root = screen.root;
    parts.screen = screen.presenter;
    // The presenter is added before the controls exist, so its fields get their values one by one
    // down to the end of this function.
    auto& p = screen.root->AddComponent<ExchangePopupPresenter>();
    parts.presenter = &p;
    p.cancelButton = screen.header.close;
    View& card = *screen.card;

    p.rateText = &Look::Label(card, "RateText", Top(200, {900, 100}), "",
                              Look::Number(76, Look::Accent, TextAlign::Center));
    p.rateText->SetWrap(false);
    p.rateText->SetAutoSize(true, 40);

    View& panel = Look::Well(card, "ChartPanel", Top(320, {945, 740}));
    View& chartView = panel.AddChild("LineChart");
    chartView.Stretch(14);
    auto& chart = chartView.AddComponent<LineChart>();
    chart.labelColor = Look::TextMuted;
    chart.labelSize = 26;
    chart.leftMargin = 150;
    p._lineChart = &chart;
    View& dot = chartView.AddChild("BigDot");
    dot.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {48, 48});
    View& ring = dot.AddChild("BigDotRing");
    // The negative margin lets the halo reach 10 units past the dot on each side, 68 across for a
    // dot of 48.
    ring.Stretch(-10);
    ring.AddComponent<Image>(Sprites::Disc(), Look::Gold.WithAlpha(0.3f)).raycastTarget = false;
    dot.AddComponent<Image>(Sprites::Disc(), Look::Gold).raycastTarget = false;
    // Hides the halo as well, being its child. The note below stays active, so the popup begins in
    // its state without data.
    dot.SetActive(false);
    p.bigDot = &dot;
    View& note = panel.AddChild("ChartNote");
    note.Stretch(60);
    note.AddComponent<Text>("The price history is not here yet.");
    note.GetComponent<Text>()->SetFontSize(Look::TextSize::Body);
    note.GetComponent<Text>()->SetColor(Look::TextMuted);
    p.chartNote = &note;

    Look::Label(card, "ShareCaption", Top(1090, {900, 60}), "Share of your BTC to exchange", Look::Body());
    View& options = card.AddChild("ShareOptions");
    options.Place({0.5f, 1}, {0.5f, 1}, {0, -1170}, {930, 120});
    auto& group = options.AddComponent<CustomOptionGroup>();
    group.ShooldAllwaysActive = true;
    const char* captions[] = {"25%", "50%", "75%", "100%"};
    const char* names[] = {"Toggle25", "Toggle50", "Toggle75", "Toggle100"};
    CustomToggle* toggles[4] = {};
    // Left edges fall at 0, 240, 480 and 720. With a width of 210 that leaves gaps of 30, and the
    // last option ends at 930, exactly the row's width. Only index 3, the 100% option, is built
    // on.
    for (int i = 0; i < 4; ++i) {
        toggles[i] = &ShareOption(options, names[i], {{0, 0.5f}, {0, 0.5f}, {i * 240.f, 0}, {210, 110}},
                                  captions[i], i == 3);
        toggles[i]->customOptionGroup = &group;
    }
    p.Toggle25 = toggles[0];
    p.Toggle50 = toggles[1];
    p.Toggle75 = toggles[2];
    p.Toggle100 = toggles[3];

    // Inside the well, Top counts from the well's own edge: the caption takes 24 to 80 and the
    // number 84 to 184, which leaves 56 of the 240 units beneath.
    View& income = Look::Well(card, "Income", Top(1330, {860, 240}));
    Look::Label(income, "IncomeCaption", Top(24, {800, 56}), "You get", Look::Body());
    auto amount = Look::Amount(income, "IncomeText", Top(84, {800, 100}),
                               Look::Number(88, Look::Gold, TextAlign::Center), 34);
    p.incomeText = amount.number;
    p.incomeDescriptionText = amount.unit;

    // Anchored to the bottom edge, unlike the rest of the card, so a change of card height alters
    // the gap between this button and the income well.
    View& exchange = Look::TextButton(card, "ExchangeButton", {{0.5f, 0}, {0.5f, 0}, {0, 60}, {700, 170}},
                                      "EXCHANGE", Look::ButtonKind::Primary, 64);
    p.ExchangeButton = exchange.GetComponent<Button>();
    return parts;
}

} // namespace idlerig::ExchangePopupView
