/*
 * Presents one contest reward and passes on its claim. Construct() must run first: it stores the
 * settings and player data, then hooks the presenter's show callback, through which each
 * RewardResponse reaches Show(). Show() fills the views for information or claim mode and re-arms
 * the claim flag, which Claim() uses up.
 */
#include "screens/welcomeback/RewardPopup.h"

#include "economy/PlayerData.h"
#include "net/Messages.h"
#include "screens/contest/RewardPanel.h"
#include "screens/leaderboard/RewardSettingsSO.h"
#include "screens/welcomeback/Celebration.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>

#include <any>
#include <string>

namespace idlerig {

// Wired at creation: the game controller may open the popup in the scene's first frames.
void RewardPopup::Construct(const RewardSettingsSO& rewardSettings, PlayerData& playerData) {
    _rewardModels = &rewardSettings;
    _playerData = &playerData;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    // The pointer form of any_cast yields null for another type instead of throwing, so a wrong
    // payload or an empty shared_ptr leaves the popup's content as it was.
    _screenPresenter->OnShowCallback = [this](const std::any& extraData) {
        if (const auto* reward = std::any_cast<std::shared_ptr<RewardResponse>>(&extraData);
            reward && *reward)
            Show(**reward);
    };
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += claimButton->OnClick([this] { Claim(); });
}

void RewardPopup::Show(const RewardResponse& reward) {
    _claimed = false;
    claimButton->GetView().SetActive(!reward.isInfo);
    if (const RewardModel* model = _rewardModels->ModelForPlace(reward.place))
        rewardImage->sprite = model->icon;
    _rewardPanel->Configure(reward);
    if (reward.isInfo) {
        title->SetText(fmt::format("PLACE: {}", reward.place));
        subtitle->SetText(this_rank_rewards);
        DevToDevManager::SetEventWithParams(DevToDevKeys::rank_reward_viewed,
                                            {{DevToDevKeys::rank_name, reward.place}});
    } else {
        title->SetText(event_completed);
        std::string text = you_have_reached_rank;
        // The placeholder must stay in the text, since replace throws when find returns npos. Rank
        // 3 gives "You have reached rank 3!".
        subtitle->SetText(text.replace(text.find("{0}"), 3, std::to_string(reward.place)));
        if (celebration)
            celebration->Play();
    }
}

// A second tap while the popup fades out sends nothing more: the server credits a reward once.
void RewardPopup::Claim() {
    // Closing is asked for before the flag is checked, so a repeated tap still requests the close.
    _screenPresenter->RequestClose();
    if (_claimed)
        return;
    _claimed = true;
    _playerData->TryToClaimEventReward();
}

} // namespace idlerig
