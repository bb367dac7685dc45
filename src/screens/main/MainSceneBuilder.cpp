/*
 * Gathers the pieces of the main scene while installers run, then turns them into what the game
 * controller needs. The constructor builds the view tree and the navigation; installers then fill
 * `parts` and queue callbacks. FinishInstall must come next: it fills the gaps in `parts` and
 * wraps navigation and tutorial in small adapters. Construct comes last, publishing the controller
 * and running the queue. Objects made here are handed to the UiScene, so the builder and `parts`
 * mostly hold plain pointers into it.
 */
#include "screens/main/MainSceneBuilder.h"

#include "economy/PlayerData.h"
#include "game/GameApp.h"
#include "game/GameController.h"
#include "mining/MinerManagerSystem.h"
#include "net/ApiInterface.h"
#include "screens/main/GameNavigation.h"
#include "screens/main/MainSceneLayout.h"
#include "screens/main/StandInParts.h"
#include "services/ApplovinManager.h"
#include "ui/NavigationSystem.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <stdexcept>

namespace idlerig {

namespace {

// The developer shortcut of a desktop keyboard (phones have none): P pauses, resets the lines and
// opens the developer playground.
class DeveloperKeys final : public Component {
public:
    // Keeps only a reference, so the controller must outlive the root view this component sits on.
    explicit DeveloperKeys(GameController& controller) : _controller(controller) {}

protected:
    void Update(double) override {
        if (Scene().GetKeyDown(Key::P))
            _controller.OnDeveloperResetKey();
    }

private:
    GameController& _controller;
};

} // namespace

MainSceneBuilder::MainSceneBuilder(GameApp& app, Scene& scene, UiScene& ui, MinerManagerSystem& minerManager)
    : _app(app), _scene(scene), _ui(ui), _minerManager(minerManager),
      _layout(std::make_unique<MainSceneLayout>(MainSceneLayout::Build(ui))),
      _navigation(std::make_shared<NavigationSystem>()) {
    // The view tree's objects outlive its views: the navigation and the stand-ins end after them.
    ui.Own(_navigation);
}

// Defined here because the unique_ptr member needs the full MainSceneLayout type, which the header
// only forward-declares.
MainSceneBuilder::~MainSceneBuilder() = default;

View& MainSceneBuilder::ScreensLayer() const {
    return *_layout->screensLayer;
}
View& MainSceneBuilder::HeaderRoot() const {
    return *_layout->header;
}
View& MainSceneBuilder::TopSidePanelRoot() const {
    return *_layout->topSidePanel;
}
View& MainSceneBuilder::BottomSidePanelRoot() const {
    return *_layout->bottomSidePanel;
}
View& MainSceneBuilder::ClickBoosterRoot() const {
    return *_layout->clickBooster;
}
View& MainSceneBuilder::BottomPanelRoot() const {
    return *_layout->bottomPanel;
}
View& MainSceneBuilder::PlaygroundRoot() const {
    return *_layout->playground;
}
View& MainSceneBuilder::MinersRoot() const {
    return *_layout->minersRoot;
}
View& MainSceneBuilder::TutorialLayer() const {
    return *_layout->tutorialLayer;
}

ServiceContainer& MainSceneBuilder::Container() const {
    return _scene.Container();
}
PlayerData& MainSceneBuilder::Player() const {
    return _app.Player();
}
IMinerManager& MainSceneBuilder::MinerManager() const {
    return _minerManager;
}
ApplovinManager& MainSceneBuilder::Ads() const {
    // The shared_ptr from Resolve ends with this statement, so the returned reference keeps
    // nothing alive by itself.
    return *Resolve<ApplovinManager>();
}
ApiInterface& MainSceneBuilder::Api() const {
    return _app.Api();
}

ITutorScreenController& MainSceneBuilder::Tutor() const {
    // Set either by an installer or by FinishInstall's fallback; before that there is nothing to
    // return.
    if (!parts.tutor)
        throw std::logic_error("the tutorial is resolved from the Construct step on");
    return *parts.tutor;
}

GameController& MainSceneBuilder::Controller() const {
    if (!_controller)
        throw std::logic_error("the game controller exists from the Construct step on");
    return *_controller;
}

void MainSceneBuilder::OnConstruct(std::function<void(GameController&)> construct) {
    _construct.push_back(std::move(construct));
}

namespace {

// The tutorial's overlay as the game controller watches it.
class TutorialOverlay final : public ITutorialOverlay {
public:
    explicit TutorialOverlay(ITutorScreenController& tutor) : _tutor(tutor) {}
    bool StepShowing() const override { return !_tutor.HighlightedControls().empty(); }
    // Differs from StepShowing when highlighted controls exist but are all inactive: showing is
    // then true and reachable false. With no controls both are false.
    bool StepReachable() const override {
        const auto& controls = _tutor.HighlightedControls();
        return std::any_of(controls.begin(), controls.end(),
                           [](const View* control) { return control->ActiveInHierarchy(); });
    }
    bool HoldsBetweenSteps() const override { return _tutor.IsHardTutorial(); }
    void Skip() override {
        // Between two steps nothing is highlighted, so Close is skipped and only the hard-tutorial
        // flag is cleared.
        if (StepShowing())
            _tutor.Close();
        _tutor.SetIsHardTutorial(false);
    }

private:
    ITutorScreenController& _tutor;
};

} // namespace

GameScreens MainSceneBuilder::FinishInstall() {
    // One object serves seven interfaces. If installers set only the playground and header, the
    // other six fields below all point to this same instance. It is created even when nothing is
    // missing, so StandIns() is non-null from here on.
    auto standIns = std::make_shared<StandInParts>(Player());
    _ui.Own(standIns);
    _standInParts = standIns.get();
    if (!parts.header)
        parts.header = standIns.get();
    if (!parts.topSidePanel)
        parts.topSidePanel = standIns.get();
    if (!parts.bottomSidePanel)
        parts.bottomSidePanel = standIns.get();
    if (!parts.clickBooster)
        parts.clickBooster = standIns.get();
    if (!parts.bottomPanel)
        parts.bottomPanel = standIns.get();
    if (!parts.menuScreen)
        parts.menuScreen = standIns.get();
    if (!parts.botsScreen)
        parts.botsScreen = standIns.get();
    if (!parts.tutor) {
        // StandInParts does not implement the tutorial interface, so this fallback is a separate
        // object.
        auto tutor = std::make_shared<BasicTutorScreen>(TutorialLayer());
        _ui.Own(tutor);
        parts.tutor = tutor.get();
    }
    if (!parts.playground)
        throw std::logic_error("the main scene has no playground");
    auto navigation = std::make_shared<GameNavigation>(*_navigation);
    _ui.Own(navigation);

    // The pointers are copied, so later changes to `parts` do not reach the returned struct.
    GameScreens screens;
    screens.playground = parts.playground;
    screens.bottomPanel = parts.bottomPanel;
    screens.menuScreen = parts.menuScreen;
    screens.botsScreen = parts.botsScreen;
    screens.topSidePanel = parts.topSidePanel;
    screens.bottomSidePanel = parts.bottomSidePanel;
    screens.clickBooster = parts.clickBooster;
    screens.navigation = navigation.get();
    // Must follow the tutorial fallback above, since it dereferences parts.tutor.
    auto overlay = std::make_shared<TutorialOverlay>(*parts.tutor);
    _ui.Own(overlay);
    screens.tutorial = overlay.get();
    return screens;
}

void MainSceneBuilder::Construct(GameController& controller) {
    // Set and registered before the callbacks run, so they can use Controller() or resolve the
    // controller.
    _controller = &controller;
    RegisterFromScene(controller);
    _ui.Root().AddComponent<DeveloperKeys>(controller);
    // A callback must not call OnConstruct: growing the vector would invalidate this loop.
    for (auto& construct : _construct)
        construct(controller);
    // Frees what the callbacks captured and keeps a second Construct from running them again.
    _construct.clear();
}

} // namespace idlerig
