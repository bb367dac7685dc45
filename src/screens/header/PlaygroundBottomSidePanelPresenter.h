#pragma once
// The lower side panel of the playground: the buy-modifier button (X1, X10, X100, NEXT, MAX: how
// many rigs a card's buy button offers), the auto-exchange toggle (kept in the preferences), and
// the quick-run button that starts the most valuable owned line that is idle, with a badge
// counting the idle owned lines. A component on the panel's root view (HeaderView builds the
// views); it owns its subscriptions. Main thread only.

#include "reactive/Subscription.h"
#include "screens/main/MainSceneParts.h"
#include "ui/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace idlerig {

class Button;
class CustomToggle;
class GameController;
class IMinerGenerator;
class IMinerManager;
class ITutorScreenController;
class Image;
class PlayerData;
class Text;

class PlaygroundBottomSidePanelPresenter : public Component, public IPlaygroundBottomSide {
public:
    // Settings: the panel's views.
    Button* switchBuyRigModifier = nullptr;
    Button* forgottenMinerButton = nullptr;
    CustomToggle* autoExchangeToggle = nullptr;
    Text* switchBuyRigText = nullptr;
    Text* quickrunBadge = nullptr;
    Image* quckRunLogo = nullptr;

    void Construct(PlayerData& playerData, IMinerManager& minerManager,
                   std::vector<std::shared_ptr<IMinerGenerator>> generators,
                   ITutorScreenController& tutorScreenController, GameController& gameController);
    void EnableModifier(bool enable) override;
    void ForceTogleAutoExchange() override;

    IMinerGenerator* QuickRunGenerator() const { return _quickRunGenerator; }
    static const char* ModifierName(std::int32_t modifier); // "X1" ... "MAX"

protected:
    void Start() override;

private:
    void FindTheMostValuableInactiveGenerator();

    PlayerData* _playerData = nullptr;
    IMinerManager* _minerManager = nullptr;
    std::vector<std::shared_ptr<IMinerGenerator>> _generators;
    IMinerGenerator* _quickRunGenerator = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    GameController* _gameController = nullptr;
    std::int32_t _shownBadge = -1;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
