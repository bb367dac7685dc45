/*
 * Builds the contest popup from top to bottom and gives the presenter each view as it is made. The
 * card's ContentStack receives the blocks in reading order with the gap for each, so moving an Add
 * call moves the block on the screen. The second rule and the three action buttons start hidden,
 * and the presenter's ConfigureScreen shows what fits the contest's state once a record has
 * arrived.
 */
#include "screens/contest/ContestScreenView.h"

#include "screens/common/Look.h"
#include "screens/contest/ContestReward.h"
#include "screens/contest/ContestScreenPresenter.h"
#include "screens/contest/RewardPanel.h"
#include "ui/Button.h"
#include "ui/ContentStack.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

namespace {

constexpr float CardWidth = 1000;
// Centred on the card, this leaves a margin of (1000 - 880) / 2 = 60 on each side.
constexpr float InnerWidth = 880;
// The switch button's face while it leads into the contest: a deep pink under its white caption.
constexpr Color EventFace{0.62f, 0, 0.55f, 1};

const char* const Rule1Text =
    "Join this week's contest and mine in a fresh game of its own. The more BTC you mine before the "
    "end, the higher your rank and the bigger your reward. Your main game waits for you.";
const char* const Rule2Text =
    "This week's contest is over: the best miners get their rewards. A new contest starts when the "
    "countdown ends.";

// Anchor and pivot sit at the top centre and the offset stays zero, since the stack decides how
// far down a block goes.
Look::Placement Block(Vec2 size) {
    return {{0.5f, 1}, {0.5f, 1}, {}, size};
}

Image& Picture(View& parent, const std::string& name, const Look::Placement& at, Sprite sprite,
               Color tint = Color::White()) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    // These pictures are decoration, so they are kept out of hit tests and take no taps.
    image.raycastTarget = false;
    return image;
}

} // namespace

ContestScreenPresenter& ContestScreenView::Build(View& layer) {
    auto parts = Look::Screen(layer, "ContestScreen", "WEEKLY CONTEST", {CardWidth, 1600});
    View& card = *parts.card;
    auto& p = parts.root->AddComponent<ContestScreenPresenter>();
    p.cancelButton = parts.header.close;
    auto& stack = card.AddComponent<ContentStack>();
    stack.paddingTop = 200;

    View& trophy = card.AddChild("ContestTrophy");
    trophy.Place({0.5f, 1}, {0.5f, 1}, {}, {300, 260});
    // The glow is 420 square in a holder of 300 by 260, so it reaches 80 past the holder above and
    // below. Only the holder is added to the stack, so the glow takes up no extra room there.
    Picture(trophy, "ContestGlow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {420, 420}}, Sprites::Art("glow"),
            Look::Pink.WithAlpha(0.45f));
    Picture(trophy, "ContestTrophyImage", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {260, 260}},
            Sprites::Art("trophy"));
    stack.Add(trophy);

    p.timeLeftCaption = &Look::Label(card, "TimeLeftCaption", Block({InnerWidth, 60}), "", Look::Caption());
    stack.Add(p.timeLeftCaption->GetView(), 24);
    View& well = Look::Well(card, "TimeLeftWell", Block({620, 130}), 40);
    p.timeLeftField = &Look::Label(well, "TimeLeft", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {580, 120}}, "",
                                   Look::Number(Look::TextSize::BigNumber, Look::Gold, TextAlign::Center));
    // The countdown must stay on one line in its box 580 wide, so a long text with days is handled
    // by auto-sizing and not by a line break.
    p.timeLeftField->SetWrap(false);
    p.timeLeftField->SetAutoSize(true, 40);
    stack.Add(well, 8);

    // The rules are given a height of 0, and the stack gets their Text as well as their view,
    // unlike the blocks of fixed height.
    p.rule1 = &Look::Label(card, "Rule1", Block({InnerWidth, 0}), Rule1Text, Look::Body());
    p.rule1->SetAlignment(TextAlign::Center, VerticalAlign::Top);
    stack.Add(p.rule1->GetView(), 36, p.rule1);
    p.rule2 = &Look::Label(card, "Rule2", Block({InnerWidth, 0}), Rule2Text, Look::Body());
    p.rule2->SetAlignment(TextAlign::Center, VerticalAlign::Top);
    // Hidden at first so that both rules never show together before a record arrives; after that
    // ConfigureScreen keeps exactly one of them active.
    p.rule2->GetView().SetActive(false);
    stack.Add(p.rule2->GetView(), 36, p.rule2);

    auto& rewardsCaption = Look::Label(card, "RewardsCaption", Block({InnerWidth, 60}), "REWARDS",
                                       {Look::TextSize::Label, Look::TextOnDark, Look::TitleFace});
    stack.Add(rewardsCaption.GetView(), 36);
    View& panel = card.AddChild("RewardPanel");
    // The height follows the item size: 250 + 20 = 270, which leaves 10 free above and below a
    // centred item.
    panel.Place({0.5f, 1}, {0.5f, 1}, {}, {InnerWidth, ContestRewardView::Size.y + 20});
    p._rewardPanel = &panel.AddComponent<RewardPanel>();
    // Four items of width 200 with the panel's default spacing of 24 take 4 * 200 + 3 * 24 = 872,
    // just inside the 880 of the panel. A fifth kind would need narrower items or a second row.
    p._rewardPanel->ConfigureExpected(
        {RewardType::gem, RewardType::warp1, RewardType::warp5, RewardType::boost});
    stack.Add(panel, 16);

    View& join = Look::TextButton(card, "JoinButton", Block({620, 160}), "JOIN", Look::ButtonKind::Pink, 60);
    p.joinButton = join.GetComponent<Button>();
    join.SetActive(false);
    stack.Add(join, 44);
    View& switchState = Look::TextButton(card, "SwitchStateButton", Block({720, 160}), "SWITCH TO EVENT",
                                         Look::ButtonKind::Pink, 54);
    p.switchStateButton = switchState.GetComponent<Button>();
    // The caption is looked up by the button's name with "Text" after it, so renaming the button
    // means changing this string too.
    p.switchStateText = switchState.FindChild("SwitchStateButtonText")->GetComponent<Text>();
    switchState.SetActive(false);
    stack.Add(switchState, 44);
    // Both looks reuse the sprite the finished button already has and differ only in colour, so
    // they can be filled only after the button is built.
    p.eventBtnSprite = {switchState.GetComponent<Image>()->sprite, EventFace};
    p.defaultBtnSprite = {switchState.GetComponent<Image>()->sprite, Look::Accent};

    View& leaderboard = Look::TextButton(card, "LeaderBoardButton", Block({620, 140}), "LEADERBOARD",
                                         Look::ButtonKind::Secondary, 50);
    p.leaderBoardButton = leaderboard.GetComponent<Button>();
    leaderboard.SetActive(false);
    stack.Add(leaderboard, 28);
    // playgroundScreenTextDescription is still null here: that label belongs to the main screen,
    // and the installer sets it at construction.
    return p;
}

} // namespace idlerig
