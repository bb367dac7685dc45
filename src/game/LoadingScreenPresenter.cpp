/*
 * Connects the player data's start-up to the loading view and to the scene change. Construct must
 * run before Start: it stores the pointers Start uses and subscribes to the popup requests before
 * InitializeGame runs. The progress bar follows a clock alone while the scene change waits for the
 * data, so a full bar does not mean the game is ready.
 */
#include "game/LoadingScreenPresenter.h"

#include "economy/PlayerData.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "services/DevToDevManager.h"

#include <algorithm>

namespace idlerig {

LoadingScreenPresenter::LoadingScreenPresenter(MainLoop& loop, ILoadingScreenView& view,
                                               DeviceInfo* deviceInfo)
    : _loop(loop), _view(view), _deviceInfo(deviceInfo) {}

void LoadingScreenPresenter::Construct(PlayerData& playerData, MySceneManager& sceneManager) {
    _playerData = &playerData;
    _sceneManager = &sceneManager;
    _subscriptions +=
        playerData.needShowNoInternetPopup.Subscribe([this](const std::function<void()>& retry) {
            // An empty retry function is the signal to hide the popup.
            if (retry)
                ShowNoInternetPopup(retry);
            else
                HideNoInternetPopup();
        });
    _subscriptions += playerData.needForceUpdatePopup.Subscribe(
        [this](const std::string& url) { _view.ShowForceUpdatePopup(url); });
    _subscriptions +=
        playerData.needNoAccessPopup.Subscribe([this](const bool&) { _view.ShowNoAccessPopup(); });
}

void LoadingScreenPresenter::Start() {
    if (_deviceInfo)
        _deviceInfo->SetNeverSleep(true);
    Log::Info("Loading screen: the screen is kept awake");
    DevToDevManager::SetEventWith(DevToDevKeys::app_started);
    _subscriptions += _loop.OnUpdate([this](double dt) {
        _clock += dt;
        // The summed frame seconds are the fill: 0.25 s gives 0.25, and from 1 s on it stays at 1.
        _progress = static_cast<float>(std::clamp(_clock, 0.0, 1.0));
        _view.SetProgress(_progress);
    });
    _playerData->SetDataIsDirty();
    _playerData->InitializeGame();
    _subscriptions += _playerData->IsDataReady().Subscribe([this](const bool& ready) {
        // _async marks a load already begun, so a repeated ready value does not load the scene
        // twice.
        if (ready && !_async)
            _async = _sceneManager->LoadScene(Scenes::MainScene);
    });
}

} // namespace idlerig
