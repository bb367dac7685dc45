/*
 * Builds the investors popup from the top of its card down and hands the presenter the texts and
 * buttons it drives. The presenter is added to the screen's root first, so that each text can be
 * stored in it as soon as it is made. The value texts start as empty strings and are written later
 * through those pointers. The returned parts only point into the view tree and own nothing.
 */
#include "screens/investors/InvestorsView.h"

#include "screens/common/Look.h"
#include "screens/investors/InvestorsPresenter.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig::InvestorsView {

namespace {
using Look::Placement;

// Here y counts down from the parent's top edge to the element's own top edge, hence the minus
// sign. The summary rows at 470 and 620, each 130 high, therefore end at 600 and 750.
Placement Top(float y, Vec2 size, float x = 0) {
    return {{0.5f, 1}, {0.5f, 1}, {x, -y}, size};
}

// A line of the summary: the caption at the left, the value at the right.
Text& SummaryRow(View& card, const std::string& name, float y, const std::string& caption, Color valueColor) {
    View& row = Look::Well(card, name + "Row", Top(y, {860, 130}));
    Look::Label(row, name + "Caption", {{0, 0.5f}, {0, 0.5f}, {40, 0}, {440, 80}}, caption,
                Look::Body(TextAlign::Left));
    Text& value = Look::Label(row, name, {{1, 0.5f}, {1, 0.5f}, {-40, 0}, {380, 100}}, "",
                              Look::Number(66, valueColor, TextAlign::Right));
    // A long value shrinks on its one line instead of breaking into a second, for which the row
    // has no height.
    value.SetWrap(false);
    value.SetAutoSize(true, 34);
    return value;
}
} // namespace

Parts Build(View& layer) {
    Look::ScreenParts screen = Look::Screen(layer, "InvestorsScreen", "Whale Investors", {960, 1480});
    Parts parts;
    parts.root = screen.root;
    parts.screen = screen.presenter;
    auto& p = screen.root->AddComponent<InvestorsPresenter>();
    parts.presenter = &p;
    View& card = *screen.card;

    View& badge = card.AddChild("InvestorsIcon");
    badge.Place({0.5f, 1}, {0.5f, 1}, {0, -210}, {230, 230});
    badge.AddComponent<Image>(Sprites::Disc(), Look::PanelRaised).raycastTarget = false;
    View& ring = badge.AddChild("InvestorsIconRing");
    ring.Stretch();
    ring.AddComponent<Image>(Sprites::Ring(0.08f), Look::Gold).raycastTarget = false;
    View& icon = badge.AddChild("InvestorsIconArt");
    icon.Stretch(40);
    icon.AddComponent<Image>(Sprites::Art("menu_investors")).raycastTarget = false;

    p.totalInvestorsText = &SummaryRow(card, "TotalInvestorsText", 470, "Investors", Look::Gold);
    p.profitBonusText = &SummaryRow(card, "ProfitBonusText", 620, "Profit bonus", Look::Accent);

    View& claim = Look::Well(card, "ExpectedInvestors", Top(790, {860, 330}));
    Look::Label(claim, "ExpectedInvestorCaption", Top(30, {800, 60}), "A reset now brings", Look::Body());
    Text& expected =
        Look::Label(claim, "ExpectedInvestorText", Top(100, {800, 130}), "",
                    Look::Number(Look::TextSize::BigNumber * 1.2f, Look::Gold, TextAlign::Center));
    expected.SetWrap(false);
    expected.SetAutoSize(true, 44);
    p.expectedInvestorText = &expected;
    Look::Label(claim, "ExpectedInvestorUnit", Top(240, {800, 60}), "investors", Look::Caption());

    Look::Label(card, "InvestorsNote", Top(1140, {840, 110}),
                "Your balances, rigs, upgrades and bots start again. Investors stay for good.",
                Look::Caption());
    // Placed from the card's bottom edge, unlike the rest. In a card 1480 high its top lies 1480 -
    // 60 - 160 = 1260 below the card's top, just under the note that ends at 1140 + 110 = 1250, so
    // a lower card would push the two together.
    View& restart = Look::TextButton(card, "RestartButton", {{0.5f, 0}, {0.5f, 0}, {0, 60}, {620, 160}},
                                     "CLAIM", Look::ButtonKind::Gold, 60);
    p.restartButton = restart.GetComponent<Button>();
    p.cancelButton = screen.header.close;
    return parts;
}

} // namespace idlerig::InvestorsView
