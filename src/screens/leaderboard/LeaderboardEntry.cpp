/*
 * Fills a pooled leaderboard row, opens the reward popup from it and builds its views. A row is
 * built and given its settings once, then goes round many times: OnSpawned tells it its pool,
 * Configure overwrites what it shows, and Despawn hands it back. Whatever Configure leaves alone
 * is carried over from the row's former use. The reward is shared with the ranking it came from,
 * so ShowReward works on a copy.
 */
#include "screens/leaderboard/LeaderboardEntry.h"

#include "engine/Log.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "screens/common/Look.h"
#include "screens/leaderboard/RewardSettingsSO.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <any>
#include <fmt/format.h>

namespace idlerig {

void LeaderboardEntry::Construct(const RewardSettingsSO& rewardSettings, NavigationSystem& navigationSystem) {
    _rewardModels = &rewardSettings;
    _navigationSystem = &navigationSystem;
}

void LeaderboardEntry::Start() {
    _click = showRewardButton->OnClick([this] { ShowReward(); });
}

void LeaderboardEntry::Configure(std::shared_ptr<RewardResponse> reward, std::int32_t place,
                                 const std::string& nickname, const LargeNumber& minedAmount, bool isContest,
                                 bool isMe) {
    _lastReward = std::move(reward);
    _place = place;
    if (isContest) {
        showRewardImage->GetView().SetActive(true);
        if (const RewardModel* model = _rewardModels ? _rewardModels->ModelForPlace(place) : nullptr)
            showRewardImage->sprite = model->icon;
    } else {
        showRewardImage->GetView().SetActive(false);
    }
    border->SetActive(isMe);
    // The place is shown as given, counting from 1; the same number picks the picture above and
    // goes into the popup's reward.
    placeText->SetText(std::to_string(place));
    NickName->SetText(nickname);
    Utils::PlaceLNToTMP(minedAmount, minedAmound, minedAmountDescription, false);
    // The unit is read back from the text that the line above has just written, so the two must
    // stay in this order. A unit of "M" becomes "M BTC".
    minedAmountDescription->SetText(fmt::format("{} {}", minedAmountDescription->GetText(), "BTC"));
}

// The popup gets its own copy of the place's reward, marked for information.
void LeaderboardEntry::ShowReward() {
    if (!_lastReward) {
        Log::Info("Leaderboard row {} has no reward to show", _place);
        return;
    }
    // Setting isInfo and place on the shared object would change the stored ranking's own record.
    auto reward = std::make_shared<RewardResponse>(*_lastReward);
    reward->isInfo = true;
    reward->place = _place;
    // The any holds a shared_ptr<RewardResponse>, so the receiver has to cast to exactly that
    // type.
    _navigationSystem->ShowRewardPopup(std::any(reward));
}

void LeaderboardEntry::Despawn() {
    if (_pool) {
        // The pool pointer is cleared before the call, so a second Despawn does nothing until
        // OnSpawned sets it again.
        auto* pool = _pool;
        _pool = nullptr;
        // A shared_ptr built on an empty owner points at this row without owning it, so dropping
        // it deletes nothing. The installer makes the pool's handles the same way.
        pool->Despawn(std::shared_ptr<LeaderboardEntry>(std::shared_ptr<void>(), this));
    }
}

LeaderboardEntry& LeaderboardEntryView::Build(View& parent) {
    View& row =
        Look::Card(parent, "LeaderboardEntry", {{0.5f, 1}, {0.5f, 1}, {}, Size}, Look::PanelRaised, 32);
    row.GetComponent<Image>()->raycastTarget = false;
    auto& entry = row.AddComponent<LeaderboardEntry>();

    View& border = row.AddChild("Border");
    // A negative inset makes the border reach 4 units beyond the row on each side. Its corner
    // radius of 36 is the card's 32 plus those 4, which keeps the two curves parallel.
    border.Stretch(-4);
    auto& outline = border.AddComponent<Image>(Sprites::Rounded(36, 7), Look::Gold);
    outline.raycastTarget = false;
    outline.preserveAspect = false;
    entry.border = &border;
    border.SetActive(false);

    View& placeDisc = row.AddChild("PlaceDisc");
    placeDisc.Place({0, 0.5f}, {0, 0.5f}, {22, 0}, {104, 104});
    auto& disc = placeDisc.AddComponent<Image>(Sprites::Disc(), Look::Background);
    disc.raycastTarget = false;
    entry.placeText = &Look::Label(placeDisc, "PlaceText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {96, 80}}, "",
                                   Look::Number(52, Look::TextOnDark, TextAlign::Center));
    entry.placeText->SetWrap(false);
    entry.placeText->SetAutoSize(true, 26);

    entry.NickName = &Look::Label(row, "NickName", {{0, 0.5f}, {0, 0.5f}, {146, 0}, {360, 80}}, "",
                                  Look::Name(TextAlign::Left));
    entry.NickName->SetWrap(false);
    entry.NickName->SetAutoSize(true, 26);

    // The row is 920 wide. The button takes 16 + 124 = 140 units at the right, so the amount ends
    // 20 before it and starts at 920 - 160 - 250 = 510, while the name ends at 146 + 360 = 506.
    // Widening either text needs room from the other.
    auto amount = Look::Amount(row, "MinedAmound", {{1, 0.5f}, {1, 0.5f}, {-160, 22}, {250, 70}},
                               Look::Number(58, Look::TextOnDark, TextAlign::Right));
    entry.minedAmound = amount.number;
    entry.minedAmountDescription = amount.unit;
    entry.minedAmountDescription->GetView().SetName("MinedAmountDescription");

    View& button = row.AddChild("ShowRewardButton");
    button.Place({1, 0.5f}, {1, 0.5f}, {-16, 0}, {124, 124});
    // The clear image draws nothing but gives the button an area to be tapped; the visible icon
    // takes no touches itself.
    button.AddComponent<Image>(nullptr, Color::Clear());
    entry.showRewardButton = &button.AddComponent<Button>();
    View& icon = button.AddChild("ShowRewardImage");
    icon.Stretch(4);
    entry.showRewardImage = &icon.AddComponent<Image>();
    entry.showRewardImage->raycastTarget = false;
    row.SetActive(false);
    return entry;
}

} // namespace idlerig
