/*
 * Builds the leaderboard popup and wires its views into two components: the toggle, which moves
 * the highlight, and the presenter, which fills the list. Both get the same two buttons, so one
 * tap reaches a handler in each. The list content is left empty here; the rows are added under it
 * by the pool.
 */
#include "screens/leaderboard/LeaderboardScreenView.h"

#include "screens/common/Look.h"
#include "screens/leaderboard/LeaderBoardPresenter.h"
#include "screens/leaderboard/LeaderboardToggle.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectMask.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

namespace {

constexpr float CardWidth = 1000;
// The switch is split into halves 360 wide whose centres lie a quarter of the width, 180, left and
// right of the middle. The buttons, the highlight and its two positions all derive from these
// constants.
constexpr float ToggleWidth = 720, ToggleHeight = 112;

// One half of the switch: a button without a face of its own and its caption.
Button& ToggleButton(View& parent, const std::string& name, float x, const std::string& caption,
                     Text*& captionText) {
    View& v = parent.AddChild(name);
    v.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {ToggleWidth / 2, ToggleHeight});
    // Gives the button an area to be tapped without drawing anything over the highlight.
    v.AddComponent<Image>(nullptr, Color::Clear());
    auto& button = v.AddComponent<Button>();
    captionText = &Look::Label(v, name + "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {ToggleWidth / 2 - 20, 80}},
                               caption, {Look::TextSize::Label, Look::TextOnDark, Look::TitleFace});
    return button;
}

} // namespace

LeaderBoardPresenter& LeaderboardScreenView::Build(View& layer) {
    auto parts = Look::Screen(layer, "LeaderboardScreen", "LEADERBOARDS", {CardWidth, 0});
    View& card = *parts.card;
    auto& p = parts.root->AddComponent<LeaderBoardPresenter>();
    p.cancelButton = parts.header.close;

    View& switchView =
        Look::Well(card, "LeaderboardToggle", {{0.5f, 1}, {0.5f, 1}, {0, -200}, {ToggleWidth, ToggleHeight}},
                   ToggleHeight / 2);
    auto& toggle = switchView.AddComponent<LeaderboardToggle>();
    View& highlight = switchView.AddChild("ActiveToggle");
    // The highlight is 348 by 98 in a half of 360 by 112, which leaves 6 units at the sides and 7
    // above and below. It starts on the weekly side to agree with the toggle's initial isWeekly.
    highlight.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-ToggleWidth / 4, 0},
                    {ToggleWidth / 2 - 12, ToggleHeight - 14});
    auto& face = highlight.AddComponent<Image>(Sprites::Rounded((ToggleHeight - 14) / 2), Look::Accent);
    face.raycastTarget = false;
    face.preserveAspect = false;
    toggle.activeToggle = &highlight;
    toggle.weeklyAnchoredPos = {-ToggleWidth / 4, 0};
    toggle.totalAnchoredPos = {ToggleWidth / 4, 0};
    toggle.weeklyButton =
        &ToggleButton(switchView, "WeeklyButton", -ToggleWidth / 4, "WEEKLY", toggle.weeklyCaption);
    toggle.totalButton =
        &ToggleButton(switchView, "TotalButton", ToggleWidth / 4, "TOTAL", toggle.totalCaption);
    toggle.weeklyButton->tapFeedback = false;
    toggle.totalButton->tapFeedback = false;
    p.toggle = &toggle;
    p.contestButton = toggle.weeklyButton;
    p.totalButton = toggle.totalButton;

    View& headerWell = Look::Well(card, "HeaderWell", {{0.5f, 1}, {0.5f, 1}, {0, -340}, {920, 130}}, 36);
    p.headerDescriptionText =
        &Look::Label(headerWell, "HeaderDescription", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {880, 120}}, "",
                     {Look::TextSize::Body, Look::TextOnDark, FontFace::Bold});
    p.headerDescriptionText->SetAutoSize(true, 28);

    View& scroll = card.AddChild("LeaderboardList");
    scroll.SetAnchors({0, 0}, {1, 1});
    scroll.SetPivot({0.5f, 1});
    // The anchors stretch with the card, so these are differences from its size: 40 narrower, and
    // 490 at the top plus 40 at the bottom shorter. The 490 clears the header well, which ends at
    // 340 + 130 = 470.
    scroll.SetSizeDelta({-40, -(490 + 40)});
    scroll.SetAnchoredPosition({0, -490});
    auto& scrollView = scroll.AddComponent<ScrollView>();
    scroll.AddComponent<RectMask>();
    View& content = scroll.AddChild("LeaderboardContent");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& list = content.AddComponent<VerticalLayout>();
    list.spacing = 18;
    // The player's border reaches 4 units outside its row, so the first row needs some space above
    // it or the mask would cut the border off.
    list.paddingTop = 8;
    list.paddingBottom = 24;
    list.paddingLeft = list.paddingRight = 0;
    // Rows keep their own width of 920 inside the 960 of the list.
    list.stretchWidth = false;
    scrollView.content = &content;
    p.listContent = &content;
    return p;
}

} // namespace idlerig
