#pragma once
// The tap booster on the playground. Ready: a tap asks the game server to start it; while it runs
// it multiplies every line's mining (its coefficient in the miner manager, under the smallest
// 32-bit key) and each further tap adds half a second, up to its full length; when it runs out,
// the cooldown counts down on a 1 s ticker from the start recorded at the tap, until the booster
// is ready again. The parameters come from the sign-in; a player in a contest state gets the
// contest variant. Taps while the server has not answered the start yet are ignored (for at most
// RequestWaitSeconds: a request that ends without an answer frees the button again). A component on the
// booster's root view; it owns its subscriptions and timers. Main thread only.

#include "game/GameScreens.h"
#include "mining/ClickBooster.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace idlerig {

class ApiInterface;
class ClickBoosterItem;
class GameController;
class IMinerManager;
class PlayerData;

class ClickBoosterPresenter : public Component, public IClickBooster {
public:
    static constexpr float ExtensionSeconds = 0.5F;    // per tap while running
    static constexpr double RequestWaitSeconds = 10.0; // taps ignored while the start is asked for

    // Settings.
    ClickBoosterItem* clickBoosterItem = nullptr;

    void Construct(PlayerData& playerData, ApiInterface& apiInterface, IMinerManager& minerManager,
                   GameController& gameController);
    void ShowHideBooster(bool active) override;

    const std::optional<ClickBooster>& ActiveBooster() const { return _activeBooster; }
    bool IsBoosterReady() const { return _isBoosterReady; }

protected:
    void Start() override;

private:
    // The parameters of one variant.
    struct Variant {
        bool isEvent = false;
        std::int32_t multiplier = 0;
        std::int32_t runningTime = 0;
        std::int32_t cooldown = 0;
        std::int64_t cooldownStart = 0;
        const char* typeWord = "regular";
    };
    Variant CurrentVariant() const;
    void UpdateBoosterView();
    void InitializeBooster();
    void SetCooldownView(std::int64_t left, std::int32_t cooldown);
    void OnClicked();
    void OnStarted(const Variant& variant);
    void StartBooster();
    void Step(double dt);

    PlayerData* _playerData = nullptr;
    ApiInterface* _apiInterface = nullptr;
    IMinerManager* _minerManager = nullptr;
    GameController* _gameController = nullptr;
    std::optional<ClickBooster> _activeBooster;
    bool _isBoosterReady = false;
    bool _requestPending = false;
    double _requestedAt = 0;                    // scene time of the pending request
    CompositeSubscription _compositeDisposable; // the current timer
    Subscription _clicks, _dataReady;
    std::array<char, 32> _timeBuffer{};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
