/*
 * Puts one simulated ad at a time on screen and polls it until it closes. Build makes the views,
 * Bind subscribes to the stream of shown ads, and each event reaches Show, which stores the ad,
 * reveals the screen and refreshes the texts. After that, Update reads the ad's state and rewrites
 * the texts. The stored ad pointer is the shared state: Hide clears it together with the opacity
 * group, and Update does nothing while it is null.
 */
#include "ui/RewardedAdView.h"

#include "services/SimulatedAdsService.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ColorManager.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig {

using namespace ViewBuilder;

RewardedAdView& RewardedAdView::Build(View& parent) {
    View& root = Screen(parent, "RewardedAd", Color::Hex(0x0a0f1e));
    auto& view = root.AddComponent<RewardedAdView>();
    View& content = root.AddChild("Content");
    content.Stretch();
    Label(content, "AdBadge", {{0, 1}, {0, 1}, {50, -60}, {160, 80}}, "AD", 44, ColorManager::GetGold(),
          FontFace::Bold);
    Picture(content, "AdArt", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {640, 640}}, Sprites::Art("rocket"));
    Label(content, "AdHeadline", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -110}, {1000, 170}},
          "Mine faster with Rocket Rigs!", 72, Color::White(), FontFace::Bold);
    Label(content, "AdBody", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {900, 140}},
          "A simulated rewarded video. Watch it to the end to earn the reward.", 44,
          Color::White().WithAlpha(0.7f));
    view.countdown = Label(content, "AdCountdown", {{0.5f, 0}, {0.5f, 0.5f}, {0, 360}, {1000, 100}}, "", 60,
                           ColorManager::GetAccentBlue(), FontFace::Bold)
                         .GetComponent<Text>();
    view.closeHint = Label(content, "AdCloseHint", {{0.5f, 0}, {0.5f, 0.5f}, {0, 260}, {1000, 80}}, "", 40,
                           Color::White().WithAlpha(0.6f))
                         .GetComponent<Text>();
    View& close = content.AddChild("AdCloseButton");
    close.Place({1, 1}, {0.5f, 0.5f}, {-110, -110}, {130, 130});
    close.AddComponent<Image>(Sprites::Disc(), Color{1, 1, 1, 0.18f});
    Picture(close, "Cross", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64}}, Sprites::Art("cross"));
    view.closeButton = &close.AddComponent<Button>();
    // The handler captures the view by reference, so its subscription is kept in the view itself.
    view._close = view.closeButton->OnClick([&view] { view.CloseAd(); });
    return view;
}

void RewardedAdView::Bind(const EventStream<std::shared_ptr<SimulatedRewardedAd>>& adShown) {
    _shown = adShown.Subscribe([this](const std::shared_ptr<SimulatedRewardedAd>& ad) { Show(ad); });
}

void RewardedAdView::Show(std::shared_ptr<SimulatedRewardedAd> ad) {
    _ad = std::move(ad);
    if (auto* g = GetView().GetComponent<CanvasGroup>()) {
        g->alpha = 1;
        g->blocksRaycasts = true;
    }
    GetView().SetAsLastSibling();
    // Fills the texts at once, so the new ad does not appear with strings left from the previous
    // one.
    Update(0);
}

void RewardedAdView::CloseAd() {
    // The ad may have ended by itself already. Close has to come before Hide, which drops the
    // pointer.
    if (_ad && _ad->IsOpen())
        _ad->Close();
    Hide();
}

void RewardedAdView::Hide() {
    _ad.reset();
    if (auto* g = GetView().GetComponent<CanvasGroup>()) {
        g->alpha = 0;
        g->blocksRaycasts = false;
    }
}

void RewardedAdView::Update(double) {
    if (!_ad)
        return;
    // Catches an ad that was closed by something other than the close button.
    if (!_ad->IsOpen()) {
        Hide();
        return;
    }
    if (_ad->IsRewardEarned()) {
        countdown->SetText("Reward earned!");
        closeHint->SetText("Close the ad to claim it");
    } else {
        // Rounds up, so 4.2 seconds left reads 5 and 0.3 reads 1; the text does not show 0 while
        // time remains.
        countdown->SetText(fmt::format("Reward in {} s", static_cast<int>(std::ceil(_ad->SecondsLeft()))));
        closeHint->SetText("Closing now skips the reward");
    }
}

} // namespace idlerig
