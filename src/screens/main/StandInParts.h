#pragma once
// Stand-ins for the main scene's parts that no installer has built yet: they log and keep what the
// game controller and the playground ask of them and finish each tutorial step at once (the
// header's exchange hint exchanges, as its tap would). BasicTutorScreen is the plain stand-in of the
// tutorial's overlay: it shows the step's hint in the tutorial layer and ends the step on a tap
// of a highlighted button. Owned by the main scene's view tree. Main thread only.

#include "reactive/Subscription.h"
#include "screens/common/Tutorial.h"
#include "screens/main/MainSceneParts.h"

#include <functional>
#include <string>
#include <vector>

namespace idlerig {

class PlayerData;
class Text;
class View;

class StandInParts final : public IPlaygroundHeader,
                           public ITopSidePanel,
                           public IPlaygroundBottomSide,
                           public IClickBooster,
                           public IBottomPanel,
                           public IMenuScreen,
                           public IBotsScreen {
public:
    explicit StandInParts(PlayerData& playerData) : _playerData(playerData) {}

    void ShowTutorExchange(DoneCallback onSuccess) override;
    void SetShown(bool shown) override;
    void EnableModifier(bool enable) override;
    void ForceTogleAutoExchange() override;
    void ShowHideBooster(bool show) override;
    void EnableSideButtons(bool enable) override;
    void ShowMenuTutor(DoneCallback onDone) override { Step("menu", onDone); }
    void EnableHardTutorButtons(bool enable) override;
    void ShowBotsTutor(DoneCallback onDone) override { Step("bots", onDone); }
    void ShowBuyBotTutor(DoneCallback onDone) override { Step("buy bot", onDone); }

    // What was asked last, and the tutorial steps asked for, in order.
    bool sideButtonsEnabled = true, hardTutorButtonsEnabled = true, topSidePanelShown = true;
    bool modifierEnabled = true, boosterShown = true;
    std::vector<std::string> tutorialSteps;

private:
    void Step(const char* name, const DoneCallback& onDone);
    PlayerData& _playerData;
};

class BasicTutorScreen final : public ITutorScreenController {
public:
    explicit BasicTutorScreen(View& layer);
    void ShowAreaHighlight(const TutorInfo& info, std::function<void()> clickListener) override;
    void Close() override;
    bool IsHardTutorial() const override { return _hard; }
    void SetIsHardTutorial(bool hard) override { _hard = hard; }
    const std::vector<View*>& HighlightedControls() const override { return _controls; }

private:
    std::vector<View*> _controls;
    View* _hint = nullptr;
    Text* _hintText = nullptr;
    CompositeSubscription _clicks;
    bool _hard = false;
};

} // namespace idlerig
