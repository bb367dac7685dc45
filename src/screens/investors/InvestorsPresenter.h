#pragma once
// The investors screen: the investors owned and the profit bonus they give, the investors a reset
// would bring now (its coefficient cut to a whole number; below one investor it shows 0 and the
// reset cannot start), and the reset itself after a confirmation popup: the investors are added,
// the run starts again and the game reloads through the loading scene. The reset always grants
// the amount last shown. It also forwards the contest screen's join and switch requests.
// A component on the screen's view, beside its ScreenPresenter (InvestorsView builds it). Its
// subscriptions end with it. Main thread only.

#include "mining/SettingsSO.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <functional>
#include <string>

namespace idlerig {

class Button;
class MySceneManager;
class NavigationSystem;
class PlayerData;
class ScreenPresenter;
class Text;

class InvestorsPresenter : public Component {
public:
    // Settings: the screen's views.
    Button* cancelButton = nullptr;
    Button* restartButton = nullptr;
    Text* expectedInvestorText = nullptr;
    Text* totalInvestorsText = nullptr;
    Text* profitBonusText = nullptr;

    void Construct(PlayerData& playerData, const CoreProtoSettings& protoSettings,
                   NavigationSystem& navigationSystem, MySceneManager& sceneManager);

    void JoinEvent(std::function<void()> onDone);
    void SwitchToEvent(const std::string& eventId, std::function<void()> onDone);
    const LargeNumber& LastExpectedInvestors() const { return lastExpectedInvestors; }

protected:
    void Start() override;

private:
    void RecalculateExpected();
    void PerformReset();

    ScreenPresenter* _screenPresenter = nullptr;
    PlayerData* _playerData = nullptr;
    const LargeNumber oneLN{1};
    const LargeNumber zeroLN{};
    LargeNumber lastExpectedInvestors;
    const CoreProtoSettings* _protoSettings = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    MySceneManager* _sceneManager = nullptr;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
