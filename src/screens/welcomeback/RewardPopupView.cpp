/*
 * Assembles the contest popup's view tree and wires it into the RewardPopup component on the root.
 * Blocks join the ContentStack from top to bottom: picture, subtitle, items, claim button. Texts
 * and picture get their real content later, when the presenter shows a reward.
 */
#include "screens/welcomeback/RewardPopupView.h"

#include "screens/contest/ContestReward.h"
#include "screens/contest/RewardPanel.h"
#include "screens/welcomeback/Celebration.h"
#include "screens/welcomeback/PopupParts.h"
#include "screens/welcomeback/RewardPopup.h"
#include "ui/Button.h"
#include "ui/ContentStack.h"
#include "ui/Text.h"

namespace idlerig {

using PopupParts::Picture;
using PopupParts::Row;

RewardPopup& RewardPopupView::Build(View& layer) {
    constexpr float Width = 980, Inner = 880;
    auto parts = Look::Screen(layer, "RewardPopup", "", {Width, 1300});
    View& card = *parts.card;
    auto& p = parts.root->AddComponent<RewardPopup>();
    p.title = parts.header.title;
    p.cancelButton = parts.header.close;
    PopupParts::Frame(card);
    auto& stack = card.AddComponent<ContentStack>();
    stack.paddingTop = 170;

    View& hero = card.AddChild("RewardHero");
    hero.Place({0.5f, 1}, {0.5f, 1}, {}, {Inner, 320});
    // The celebration is added before the picture so that it draws behind it. At 460 across in a
    // hero 320 high, it reaches 70 units past the top and bottom.
    p.celebration = &Celebration::Build(hero, "RewardCelebration", {}, 460, Look::Gold);
    p.rewardImage =
        &Picture(hero, "RewardImage", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {280, 280}}, Sprites::Art("trophy"));
    stack.Add(hero);

    p.subtitle = &Look::Label(card, "Subtitle", Row({Inner, 0}), "",
                              {Look::TextSize::Label, Look::TextOnDark, Look::TitleFace});
    stack.Add(p.subtitle->GetView(), 24, p.subtitle, 60);

    View& panel = card.AddChild("RewardPanel");
    // The height follows the contest reward view's own height plus 30, so a change of that size
    // carries over to this panel.
    panel.Place({0.5f, 1}, {0.5f, 1}, {}, {Inner, ContestRewardView::Size.y + 30});
    p._rewardPanel = &panel.AddComponent<RewardPanel>();
    stack.Add(panel, 28);

    View& claim = Look::TextButton(card, "ClaimButton", Row({560, 160}), "CLAIM", Look::ButtonKind::Gold, 60);
    p.claimButton = claim.GetComponent<Button>();
    stack.Add(claim, 40);
    return p;
}

} // namespace idlerig
