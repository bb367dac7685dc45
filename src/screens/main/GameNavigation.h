#pragma once
// The navigation operations the game controller uses (IGameNavigation), on the main scene's
// NavigationSystem. Main thread only.

#include "game/GameScreens.h"

namespace idlerig {

class NavigationSystem;

class GameNavigation final : public IGameNavigation {
public:
    explicit GameNavigation(NavigationSystem& navigation) : _navigation(navigation) {}
    void ShowNoInternetPopup(const std::string& title, const std::string& text, const std::string& button,
                             DoneCallback onButton) override;
    bool IsNoInternetPopupShowing() const override;
    void ForceCloseNoInternetPopup() override;
    bool IsStackContainsReward() const override;
    void ShowRewardPopup(std::shared_ptr<RewardResponse> reward) override;

private:
    NavigationSystem& _navigation;
};

} // namespace idlerig
