#pragma once
// The parts of the main scene that the game controller and other screens drive, as the
// interfaces their presenters implement. Each installer sets the fields of what it builds
// (MainSceneBuilder::parts); fields left empty get stand-ins. Non-owning pointers to components
// of the scene. Main thread only.

#include "game/GameScreens.h"

namespace idlerig {

class ITutorScreenController;

// The header as the playground's first tutorial phase needs it.
class IPlaygroundHeader {
public:
    virtual ~IPlaygroundHeader() = default;
    virtual void ShowTutorExchange(DoneCallback onSuccess) = 0; // the "exchange" hint
};

// The lower side panel: the modifier and auto-exchange controls.
class IPlaygroundBottomSide : public IBottomSidePanel {
public:
    virtual void ForceTogleAutoExchange() = 0; // switches the auto-exchange toggle on
};

struct MainSceneParts {
    IPlaygroundScreen* playground = nullptr;
    IPlaygroundHeader* header = nullptr;
    ITopSidePanel* topSidePanel = nullptr;
    IPlaygroundBottomSide* bottomSidePanel = nullptr;
    IClickBooster* clickBooster = nullptr;
    IBottomPanel* bottomPanel = nullptr;
    IMenuScreen* menuScreen = nullptr;
    IBotsScreen* botsScreen = nullptr;
    ITutorScreenController* tutor = nullptr;
};

} // namespace idlerig
