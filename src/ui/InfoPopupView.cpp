#include "ui/InfoPopupView.h"

#include "ui/Button.h"
#include "ui/ColorManager.h"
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
    View& root = Screen(parent, name);
    root.AddComponent<ScreenPresenter>();
    auto& p = root.AddComponent<InfoPopupPresenter>();

    const Color white = Color::White();
    View& card = Panel(root, "Content", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {960, 1280}},
                       ColorManager::GetDarkColor(), 64);
    Panel(card, "Frame", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 1280}},
          ColorManager::GetAccentBlue().WithAlpha(0.35f), 0)
        .GetComponent<Image>()
        ->sprite = Sprites::Rounded(64, 6);
    card.Find("Frame")->GetComponent<Image>()->raycastTarget = false;

    View& logo = Picture(card, "Logo", {{0.5f, 1}, {0.5f, 0.5f}, {0, -250}, {340, 340}}, nullptr);
    p.logo = logo.GetComponent<Image>();
    p.title = Label(card, "Title", {{0.5f, 1}, {0.5f, 0.5f}, {0, -500}, {860, 150}}, "", 70,
                    ColorManager::GetAccentBlue(), FontFace::Bold)
                  .GetComponent<Text>();
    p.title->SetAutoSize(true, 40);
    p.subtitle =
        Label(card, "Subtitle", {{0.5f, 1}, {0.5f, 1}, {0, -590}, {820, 260}}, "", 46, white.WithAlpha(0.85f))
            .GetComponent<Text>();
    p.subtitle->SetAlignment(TextAlign::Center, VerticalAlign::Top);

    View& timeSkip = card.AddChild("TimeSkipReward");
    timeSkip.Place({0.5f, 1}, {0.5f, 1}, {0, -600}, {820, 240});
    p.rewardLargeNumber = Label(timeSkip, "RewardLargeNumber", {{0.5f, 1}, {0.5f, 1}, {0, 0}, {820, 130}}, "",
                                110, ColorManager::GetGold(), FontFace::Bold)
                              .GetComponent<Text>();
    p.rewardLargeNumber->SetAutoSize(true, 50);
    p.rewardLargeNumberDescription = Label(timeSkip, "RewardLargeNumberDescription",
                                           {{0.5f, 1}, {0.5f, 1}, {0, -130}, {820, 80}}, "", 52, white)
                                         .GetComponent<Text>();

    p.timeSkipReward = &timeSkip;
    View& gems = card.AddChild("GemsSkipReward");
    p.gemsSkipReward = &gems;
    gems.Place({0.5f, 1}, {0.5f, 1}, {0, -600}, {820, 200});
    Picture(gems, "GemIcon", {{0.5f, 0.5f}, {1, 0.5f}, {-20, 0}, {150, 150}}, Sprites::Art("gem"));
    p.gemsPurchased = Label(gems, "GemsPurchased", {{0.5f, 0.5f}, {0, 0.5f}, {10, 0}, {400, 150}}, "", 110,
                            ColorManager::GetAccentBlue(), FontFace::Bold, TextAlign::Left)
                          .GetComponent<Text>();

    p.timeRemaining = Label(card, "TimeRemaining", {{0.5f, 0}, {0.5f, 0.5f}, {0, 330}, {820, 80}}, "", 50,
                            ColorManager::GetGold(), FontFace::Bold)
                          .GetComponent<Text>();

    View& cta = TextButton(card, "CtaButton", {{0.5f, 0}, {0.5f, 0.5f}, {0, 170}, {620, 170}}, "",
                           ColorManager::GetAccentBlue(), ColorManager::GetDarkTextColor(), 64);
    p.ctaButton = cta.GetComponent<Button>();
    p.ctaButtonText = cta.FindChild("CtaButtonText")->GetComponent<Text>();
    View& loader = Picture(cta, "Loader", {{1, 0.5f}, {0.5f, 0.5f}, {-80, 0}, {90, 90}},
                           Sprites::Art("loader"), ColorManager::GetDarkTextColor());
    loader.AddComponent<Spinner>();
    p.loader = &loader;
    loader.SetActive(false);

    View& cancel = card.AddChild("CancelButton");
    cancel.Place({1, 1}, {0.5f, 0.5f}, {-30, -30}, {130, 130});
    cancel.AddComponent<Image>(Sprites::Disc(), ColorManager::GetLightDark());
    cancel.AddComponent<Button>();
    Picture(cancel, "Cross", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 70}}, Sprites::Art("cross"));
    p.cancelButton = cancel.GetComponent<Button>();

    p.logoRocket = Sprites::Art("rocket");
    p.logoWarp = Sprites::Art("warp");
    p.logoWarpShop = Sprites::Art("warp_shop");
    p.logoBoostShop = Sprites::Art("boost_shop");
    p.logoGemShop = Sprites::Art("gem_pack");
    p.welcomeBackIcon = Sprites::Art("welcome_back");
    return p;
}

} // namespace idlerig::InfoPopupView
