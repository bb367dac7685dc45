#pragma once
// The contest screen: whether this week's contest is available or finished, its rules and the
// kinds of reward, the countdown to its end or to the next start, the join button, the switch
// between the main game and the contest's own game, and the way to the weekly leaderboard. Every
// new user record re-configures it (the countdown starts again only for a new end time); a missing
// contest is asked for again after 30 s; when the time is up it asks the server again (7 tries,
// 10 s apart), and a player still in a finished contest's game is switched back to the main game.
// While the player plays in a contest's game it asks for the user record every 5 s, and a record
// that says the contest is over takes the player back to the main game at once. Joining and switching save
// the game state being left and reload the game through the loading scene. Every frame it writes the
// countdown here and on the main screen's contest button
// (`playgroundScreenTextDescription`, set by the header), shown or not; it pushes the seconds left
// of an active contest to TimeLeftSubject (the leaderboard's header). A component on the screen's
// view (ContestScreenView builds it), registered in the main scene's container; it owns its
// subscriptions, timers and routines. Main thread only.

#include "engine/Routine.h"
#include "reactive/EventStream.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Geometry.h"
#include "ui/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class Button;
class IMinerManager;
class MySceneManager;
class NavigationSystem;
class PlayerData;
class RewardPanel;
class ScreenPresenter;
class Text;
struct UserResponse;

class ContestScreenPresenter : public Component {
public:
    // A look of the switch button: its face.
    struct ButtonLook {
        Sprite sprite;
        Color color;
    };
    static constexpr double UserRetrySeconds = 30; // no contest data: ask again after this
    static constexpr int EndTries = 7;             // asks after the end of the countdown
    static constexpr double EndTrySeconds = 10;    // apart
    static constexpr double RequestWaitSeconds =
        10; // a join or switch unanswered this long frees the buttons
    static constexpr double ContestCheckSeconds = 5; // in a contest's state: the user record this often

    // Settings: the screen's views (ContestScreenView sets them).
    Text* rule1 = nullptr;
    Text* rule2 = nullptr;
    Text* timeLeftField = nullptr;
    Text* timeLeftCaption = nullptr; // what the countdown counts to
    Text* playgroundScreenTextDescription = nullptr;
    Button* leaderBoardButton = nullptr;
    Button* joinButton = nullptr;
    Button* switchStateButton = nullptr;
    Text* switchStateText = nullptr;
    Button* cancelButton = nullptr;
    RewardPanel* _rewardPanel = nullptr;
    ButtonLook eventBtnSprite, defaultBtnSprite;

    void Construct(PlayerData& playerData, NavigationSystem& navigationSystem, IMinerManager& minerManager,
                   MySceneManager& sceneManager);

    const EventStream<std::int64_t>& TimeLeftSubject() const { return timeLeftSubject; }
    void StartCooldown(std::int64_t toTime); // counts down to that server time
    void ConfigureScreen(const std::shared_ptr<UserResponse>& userResponse);

    std::int64_t TimeLeft() const { return _timeLeft; }
    bool IsActiveEvent() const { return isActiveEvent; }
    bool IsJoined() const { return isJoined; }

protected:
    void Start() override;
    void Update(double dt) override;

private:
    static Routine ShowTimeToEnd(ContestScreenPresenter* self, std::int64_t endTime);
    void StopCountdowns();
    void Join();
    void SwitchState();
    void Reload();
    void LeaveFinishedContest();
    bool StartRequest();                      // false while a join or switch is on its way
    std::function<void()> ReloadWhileShown(); // an answer after the scene has gone reloads nothing
    bool InMainGame() const;                  // the player's current state is "default"

    ScreenPresenter* _screenPresenter = nullptr;
    PlayerData* _playerData = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    IMinerManager* _minerManager = nullptr;
    MySceneManager* _sceneManager = nullptr;
    std::int64_t _timeLeft = 0;
    bool isActiveEvent = false;
    bool isJoined = false;
    bool _configured = false;           // a contest's status has been shown
    std::int64_t _countdownTo = 0;      // the server time the running countdown counts to
    bool _countdownToActiveEnd = false; // to an active contest's end (else to the next start)
    EventStream<std::int64_t> timeLeftSubject;
    std::vector<RoutineRunner::Id> _countdowns;
    Subscription _userRetry;
    Subscription _contestCheck;
    CompositeSubscription _subscriptions;
    std::int64_t _shownTimeLeft = -1;
    std::string _timeText; // the countdown's text, made when the seconds change
    bool _requestPending = false;
    double _requestedAt = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
