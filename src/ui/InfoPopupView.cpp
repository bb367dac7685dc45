/*
 * Assembles the popup's view tree in code and stores pointers to its parts in the presenter, which
 * later fills and toggles them. Texts start empty and the logo has no sprite, since the
 * presenter's Configure methods supply both. Blocks anchored to the card's top get an empty
 * position because the card's ContentStack arranges them. Construct is not called here, so the
 * caller must do it before the first configuration.
 */
#include "ui/InfoPopupView.h"

#include "ui/Button.h"
#include "ui/ColorManager.h"
#include "ui/ContentStack.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/ScreenPresenter.h"
#include "ui/Spinner.h"
#include "ui/Text.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

namespace idlerig::InfoPopupView {

using namespace ViewBuilder;

InfoPopupPresenter& Build(View& parent, const std::string& name) {
    // A deeper dim than the screens' default, and a card lighter than anything behind it.
    View& root = Screen(parent, name, Color{0, 0.03f, 0.04f, 0.78f});
    // Both components belong on the root, beside its opacity group, because the presenter looks
    // them up with GetComponent on its own view.
    root.AddComponent<ScreenPresenter>();
    auto& p = root.AddComponent<InfoPopupPresenter>();

    const Color white = Color::White();
    const Color cardColor{0.03f, 0.29f, 0.34f, 1};
    View& card = Panel(root, "Content", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {960, 1000}}, cardColor, 64);
    View& frame = card.AddChild("Frame");
    frame.Stretch();
    auto& frameImage = frame.AddComponent<Image>(Sprites::Rounded(64, 6), ColorManager::GetAccentBlue());
    // The frame covers the whole card, so as a raycast target it could take pointer input meant
    // for what lies under it.
    frameImage.raycastTarget = false;
    auto& layout = card.AddComponent<ContentStack>();
    layout.paddingTop = 80;

    View& logo = Picture(card, "Logo", {{0.5f, 1}, {0.5f, 1}, {}, {300, 300}}, nullptr);
    p.logo = logo.GetComponent<Image>();
    // The multiplier of a shop booster on the corner of its icon (the icon itself has none).
    View& badge = logo.AddChild("LogoBadge");
    // Offsets are from the logo's centre with y up: a 118 by 82 plate at (70, -67) spans x 11 to
    // 129 and y -108 to -26, which stays within the logo's half size of 150 at its lower right.
    badge.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {70, -67}, {118, 82});
    badge.AddComponent<Image>(Sprites::Rounded(26), ColorManager::GetGold());
    p.logoBadge = Label(badge, "LogoBadgeText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 82}}, "", 52,
                        ColorManager::GetDarkTextColor(), FontFace::Bold)
                      .GetComponent<Text>();
    p.logoBadge->SetAutoSize(true, 30);
    // Hidden until a shop boost reward shows it. The presenter reaches this view as the label's
    // parent, so the label must stay its direct child.
    badge.SetActive(false);
    View& titleView = Label(card, "Title", {{0.5f, 1}, {0.5f, 1}, {}, {860, 110}}, "", 70,
                            ColorManager::GetAccentBlue(), FontFace::Bold);
    p.title = titleView.GetComponent<Text>();
    p.title->SetAutoSize(true, 40);
    View& subtitleView = Label(card, "Subtitle", {{0.5f, 1}, {0.5f, 1}, {}, {820, 100}}, "", 46, white);
    p.subtitle = subtitleView.GetComponent<Text>();
    p.subtitle->SetAlignment(TextAlign::Center, VerticalAlign::Top);

    View& timeSkip = card.AddChild("TimeSkipReward");
    // The height of 220 holds both lines: the number takes the top 130, and the description starts
    // at 135 and ends at 215.
    timeSkip.Place({0.5f, 1}, {0.5f, 1}, {}, {820, 220});
    p.rewardLargeNumber = Label(timeSkip, "RewardLargeNumber", {{0.5f, 1}, {0.5f, 1}, {0, 0}, {820, 130}}, "",
                                110, ColorManager::GetGold(), FontFace::Condensed)
                              .GetComponent<Text>();
    p.rewardLargeNumber->SetAutoSize(true, 50);
    p.rewardLargeNumberDescription = Label(timeSkip, "RewardLargeNumberDescription",
                                           {{0.5f, 1}, {0.5f, 1}, {0, -135}, {820, 80}}, "", 52, white)
                                         .GetComponent<Text>();
    p.timeSkipReward = &timeSkip;

    View& gems = card.AddChild("GemsSkipReward");
    p.gemsSkipReward = &gems;
    gems.Place({0.5f, 1}, {0.5f, 1}, {}, {820, 170});
    // The icon is pinned by its right edge 20 left of centre and the number by its left edge 10
    // right of it. The 30 unit gap therefore stays the same however many digits are shown.
    Picture(gems, "GemIcon", {{0.5f, 0.5f}, {1, 0.5f}, {-20, 0}, {150, 150}}, Sprites::Art("gem"));
    p.gemsPurchased = Label(gems, "GemsPurchased", {{0.5f, 0.5f}, {0, 0.5f}, {10, 0}, {400, 150}}, "", 110,
                            ColorManager::GetAccentBlue(), FontFace::Condensed, TextAlign::Left)
                          .GetComponent<Text>();

    View& remaining = Label(card, "TimeRemaining", {{0.5f, 1}, {0.5f, 1}, {}, {820, 70}}, "", 50,
                            ColorManager::GetGold(), FontFace::Bold);
    p.timeRemaining = remaining.GetComponent<Text>();

    View& cta = TextButton(card, "CtaButton", {{0.5f, 1}, {0.5f, 1}, {}, {620, 170}}, "",
                           ColorManager::GetAccentBlue(), ColorManager::GetDarkTextColor(), 64);
    p.ctaButton = cta.GetComponent<Button>();
    // Relies on TextButton naming its label after the button with "Text" added. The result is
    // dereferenced unchecked, so renaming the button means changing this string too.
    p.ctaButtonText = cta.FindChild("CtaButtonText")->GetComponent<Text>();
    View& loader = Picture(cta, "Loader", {{1, 0.5f}, {0.5f, 0.5f}, {-80, 0}, {90, 90}},
                           Sprites::Art("loader"), ColorManager::GetDarkTextColor());
    loader.AddComponent<Spinner>();
    p.loader = &loader;
    // Starts hidden; the presenter shows it while an ad loads or a retry is pending.
    loader.SetActive(false);

    View& cancel = card.AddChild("CancelButton");
    // Anchored to the card's top right corner, so it follows the card as its height changes. With
    // its centre 30 inside and a half size of 65, the disc sticks out 35 past both edges.
    cancel.Place({1, 1}, {0.5f, 0.5f}, {-30, -30}, {130, 130});
    cancel.AddComponent<Image>(Sprites::Disc(), ColorManager::GetLightDark());
    cancel.AddComponent<Button>();
    Picture(cancel, "Cross", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 70}}, Sprites::Art("cross"));
    p.cancelButton = cancel.GetComponent<Button>();

    // Listed from top to bottom. The frame and the cancel button are left out because they are
    // placed against the card itself, and the badge moves with the logo as its child.
    layout.blocks = {
        {&logo, 0, nullptr, 0},      {&titleView, 30, p.title, 90}, {&subtitleView, 24, p.subtitle, 0},
        {&timeSkip, 30, nullptr, 0}, {&gems, 30, nullptr, 0},       {&remaining, 24, nullptr, 0},
        {&cta, 50, nullptr, 0}};

    p.logoRocket = Sprites::Art("rocket");
    p.logoWarp = Sprites::Art("warp");
    p.logoWarpShop = Sprites::Art("warp_shop");
    p.logoBoostShop = Sprites::Art("boost_shop");
    p.logoGemShop = Sprites::Art("gem_pack");
    p.welcomeBackIcon = Sprites::Art("welcome_back");
    return p;
}

} // namespace idlerig::InfoPopupView
