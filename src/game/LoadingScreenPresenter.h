#pragma once
// The loading scene's driver: keeps the screen awake, reports app_started, fills the progress bar
// in one second, runs the player data's start-up and loads the main scene once the data are ready.
// The start-up's popups (no internet with a retry, forced update, no access) go to the view.
// One per load of the loading scene; its subscriptions end with it. Main thread only.

#include "engine/AsyncOperation.h"
#include "reactive/Subscription.h"

#include <functional>
#include <memory>
#include <string>

namespace idlerig {

class DeviceInfo;
class MainLoop;
class MySceneManager;
class PlayerData;

class ILoadingScreenView {
public:
    virtual ~ILoadingScreenView() = default;
    virtual void SetProgress(float fill) = 0; // 0 ... 1
    virtual void ShowNoInternetPopup(std::function<void()> tryAgain) = 0;
    virtual void HideNoInternetPopup() = 0;
    virtual void ShowForceUpdatePopup(const std::string& appUrl) = 0;
    virtual void ShowNoAccessPopup() = 0;
};

class LoadingScreenPresenter {
public:
    // deviceInfo: its never-sleep switch keeps the screen awake (none: nothing to keep awake).
    LoadingScreenPresenter(MainLoop& loop, ILoadingScreenView& view, DeviceInfo* deviceInfo = nullptr);
    LoadingScreenPresenter(const LoadingScreenPresenter&) = delete;
    LoadingScreenPresenter& operator=(const LoadingScreenPresenter&) = delete;

    void Construct(PlayerData& playerData, MySceneManager& sceneManager);
    void Start();

    void ShowNoInternetPopup(std::function<void()> action) { _view.ShowNoInternetPopup(std::move(action)); }
    void HideNoInternetPopup() { _view.HideNoInternetPopup(); }
    float Progress() const { return _progress; }

private:
    MainLoop& _loop;
    ILoadingScreenView& _view;
    DeviceInfo* _deviceInfo = nullptr;
    PlayerData* _playerData = nullptr;
    MySceneManager* _sceneManager = nullptr;
    std::shared_ptr<AsyncOperation> _async;
    double _clock = 0;
    float _progress = 0;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
