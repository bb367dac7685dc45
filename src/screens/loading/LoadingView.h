#pragma once
// The loading scene drawn in the window: the game's name and art, the progress bar the loading
// presenter fills in one second, and the start-up popups (no internet with a try-again button,
// forced update, no access) through ILoadingPopups, which the support folder's installer provides
// (InstallStartupPopups).
// Components of the loading scene's view tree. Main thread only.

#include "game/LoadingScreenPresenter.h"
#include "ui/Component.h"

#include <functional>
#include <memory>
#include <string>

namespace idlerig {

class GameApp;
class Image;
class Text;
class UiScene;
class View;

class ILoadingPopups {
public:
    virtual ~ILoadingPopups() = default;
    virtual void ShowNoInternetPopup(std::function<void()> tryAgain) = 0; // shown again: reset to waiting
    virtual void HideNoInternetPopup() = 0;
    virtual void ShowForceUpdatePopup(const std::string& appUrl) = 0;
    virtual void ShowNoAccessPopup() = 0;
};

// What an installer of the start-up popups receives.
struct LoadingSceneParts {
    GameApp& app;
    UiScene& ui;
    View& popupLayer;                 // above the loading view
    ILoadingPopups* popups = nullptr; // set by the installer; owned by the view tree
};

class LoadingView final : public Component, public ILoadingScreenView {
public:
    Image* progressFill = nullptr; // settings: the bar's fill
    Text* progressText = nullptr;  // "Loading 40%"
    ILoadingPopups* popups = nullptr;

    // Builds the view under the scene's root with the installed popups (std::logic_error without).
    static LoadingView& Build(GameApp& app, UiScene& ui);

    void SetProgress(float fill) override;
    void ShowNoInternetPopup(std::function<void()> tryAgain) override {
        popups->ShowNoInternetPopup(tryAgain);
    }
    void HideNoInternetPopup() override { popups->HideNoInternetPopup(); }
    void ShowForceUpdatePopup(const std::string& appUrl) override { popups->ShowForceUpdatePopup(appUrl); }
    void ShowNoAccessPopup() override { popups->ShowNoAccessPopup(); }
    float Progress() const { return _progress; }

private:
    float _progress = -1;
};

} // namespace idlerig
