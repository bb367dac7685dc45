#pragma once
// What the game controller asks of the main scene's screens. The main scene's presenters
// implement these (src/screens); tests may use recording doubles.
// Main thread only.

#include "net/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace idlerig {

using DoneCallback = std::function<void()>;

class IPlaygroundScreen {
public:
    virtual ~IPlaygroundScreen() = default;
    virtual void CalculateOfflineEarnings(std::int64_t timeToSkip, std::int64_t lastSaveTime) = 0;
    virtual void PlayBtcParticle(float x, float y) = 0;
};

class IBottomPanel {
public:
    virtual ~IBottomPanel() = default;
    virtual void EnableSideButtons(bool enable) = 0;
    virtual void ShowMenuTutor(DoneCallback onDone) = 0; // the "open\nmenu" hint
};

class IMenuScreen {
public:
    virtual ~IMenuScreen() = default;
    virtual void EnableHardTutorButtons(bool enable) = 0;
    virtual void ShowBotsTutor(DoneCallback onDone) = 0;
};

class IBotsScreen {
public:
    virtual ~IBotsScreen() = default;
    virtual void ShowBuyBotTutor(DoneCallback onDone) = 0;
};

class ITopSidePanel {
public:
    virtual ~ITopSidePanel() = default;
    virtual void SetShown(bool shown) = 0;
};

class IBottomSidePanel {
public:
    virtual ~IBottomSidePanel() = default;
    virtual void EnableModifier(bool enable) = 0;
};

class IClickBooster {
public:
    virtual ~IClickBooster() = default;
    virtual void ShowHideBooster(bool show) = 0;
};

// The navigation operations the controller uses.
class IGameNavigation {
public:
    virtual ~IGameNavigation() = default;
    virtual void ShowNoInternetPopup(const std::string& title, const std::string& text,
                                     const std::string& button, DoneCallback onButton) = 0;
    virtual bool IsNoInternetPopupShowing() const = 0;
    virtual void ForceCloseNoInternetPopup() = 0;
    virtual bool IsStackContainsReward() const = 0;
    virtual void ShowRewardPopup(std::shared_ptr<RewardResponse> reward) = 0;
};

// The first-run tutorial's overlay as the controller watches it.
class ITutorialOverlay {
public:
    virtual ~ITutorialOverlay() = default;
    virtual bool StepShowing() const = 0;       // a step waits for the tap on one of its controls
    virtual bool StepReachable() const = 0;     // one of the showing step's controls is on screen
    virtual bool HoldsBetweenSteps() const = 0; // a hard tutorial keeps the overlay up between steps
    virtual void Skip() = 0;                    // closes the showing step and lifts the hard mode
};

// Every screen the controller drives, as non-owning pointers (all must be set but tutorial).
struct GameScreens {
    IPlaygroundScreen* playground = nullptr;
    IBottomPanel* bottomPanel = nullptr;
    IMenuScreen* menuScreen = nullptr;
    IBotsScreen* botsScreen = nullptr;
    ITopSidePanel* topSidePanel = nullptr;
    IBottomSidePanel* bottomSidePanel = nullptr;
    IClickBooster* clickBooster = nullptr;
    IGameNavigation* navigation = nullptr;
    ITutorialOverlay* tutorial = nullptr; // optional: without it the overlay counts as free
};

} // namespace idlerig
