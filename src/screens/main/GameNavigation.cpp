/*
 * Passes the game controller's navigation requests on to the scene's NavigationSystem and keeps no
 * state of its own, so both queries report what the navigation holds at that moment.
 */
#include "screens/main/GameNavigation.h"

#include "ui/NavigationSystem.h"

namespace idlerig {

void GameNavigation::ShowNoInternetPopup(const std::string& title, const std::string& text,
                                         const std::string& button, DoneCallback onButton) {
    _navigation.ShowNoInternetPopup(std::move(onButton), title, text, button);
}

bool GameNavigation::IsNoInternetPopupShowing() const {
    return _navigation.noInternetPopupShows;
}

void GameNavigation::ForceCloseNoInternetPopup() {
    _navigation.ForceCloseNoInternetPopup();
}

bool GameNavigation::IsStackContainsReward() const {
    return _navigation.IsStackContainsReward();
}

void GameNavigation::ShowRewardPopup(std::shared_ptr<RewardResponse> reward) {
    // The std::any holds exactly a std::shared_ptr<RewardResponse>, so an any_cast on the
    // receiving side must name that type.
    _navigation.ShowRewardPopup(std::any(std::move(reward)));
}

} // namespace idlerig
