/*
 * Gives each loaded scene its own view tree and keeps raw pointers to the live tree, the loading
 * view and the main scene's builder for the driver to read. Both install methods start from the
 * same scene setup, and subscriptions held by the scene clear the pointers when it goes.
 * InstallMainScene has to come before ConstructMainScene, which does nothing while no builder is
 * registered.
 */
#include "screens/main/WindowedScreens.h"

#include "engine/Scene.h"
#include "game/GameApp.h"
#include "screens/loading/LoadingView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/MainScreenInstaller.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

std::shared_ptr<UiScene> WindowedScreens::MakeScene(Scene& scene, const char* name) {
    auto ui = scene.AddComponent(std::make_shared<UiScene>(scene.Loop(), _settings.windowPixels, name));
    ApplySafeArea(*ui);
    _current = ui.get();
    scene.Subscriptions() += Subscription([this, ui = ui.get()] {
        // The next scene may already have set _current when this one is torn down; without the
        // check the old scene would clear the newer pointer.
        if (_current == ui)
            _current = nullptr;
    });
    return ui;
}

void WindowedScreens::ApplySafeArea(UiScene& ui) const {
    const Vec2 w = _settings.windowPixels;
    // The area starts safeBottom above the lower edge. A window 1218 high with insets of 40 at the
    // top and 20 at the bottom keeps a height of 1158.
    ui.SetSafeArea({0, _settings.safeBottom, w.x, w.y - _settings.safeTop - _settings.safeBottom});
}

void WindowedScreens::SetWindowSize(Vec2 pixels) {
    _settings.windowPixels = pixels;
    if (_current) {
        _current->SetWindowSize(pixels);
        ApplySafeArea(*_current);
    }
}

ILoadingScreenView& WindowedScreens::InstallLoadingScene(GameApp& app, Scene& scene) {
    auto ui = MakeScene(scene, "LoadingScene");
    auto& view = LoadingView::Build(app, *ui);
    if (_settings.testMode.isTestMode)
        ui->Root().AddChild("TestModeViewer").AddComponent<TestModeViewer>(_settings.testMode);
    _loading = &view;
    scene.Subscriptions() += Subscription([this] { _loading = nullptr; });
    return view;
}

GameScreens WindowedScreens::InstallMainScene(GameApp& app, Scene& scene, MinerManagerSystem& minerManager) {
    auto ui = MakeScene(scene, "MainScene");
    auto builder = std::make_shared<MainSceneBuilder>(app, scene, *ui, minerManager);
    // The UiScene shares ownership of the builder, so the raw _main pointer stays valid after this
    // method returns.
    ui->Own(builder);
    MainScreenInstaller::InstallBindings(*builder);
    if (_settings.afterInstall)
        _settings.afterInstall(*builder);
    if (_settings.testMode.isTestMode)
        ui->Root().AddChild("TestModeViewer").AddComponent<TestModeViewer>(_settings.testMode);
    _main = builder.get();
    scene.Subscriptions() += Subscription([this] { _main = nullptr; });
    return builder->FinishInstall();
}

void WindowedScreens::ConstructMainScene(GameController& controller) {
    if (_main)
        _main->Construct(controller);
}

} // namespace idlerig
