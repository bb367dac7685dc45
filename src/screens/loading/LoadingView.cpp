#include "screens/loading/LoadingView.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/GameApp.h"
#include "screens/common/Look.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/Spinner.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig {

namespace {

// A popup of the loading scene: always drawn opaque and blocking; shown by activating it.
struct Popup {
    View* root = nullptr;
    Button* button = nullptr;
    Text* caption = nullptr;
};

Popup MakePopup(View& layer, const std::string& name, const std::string& title, const std::string& text,
                const std::string& button) {
    auto parts = Look::Screen(layer, name, title, {960, 900}, false);
    auto* group = parts.root->GetComponent<CanvasGroup>();
    group->alpha = 1;
    group->blocksRaycasts = true;
    Look::Label(*parts.card, name + "Text", {{0.5f, 1}, {0.5f, 1}, {0, -230}, {840, 330}}, text, Look::Body())
        .SetAlignment(TextAlign::Center, VerticalAlign::Top);
    View& ok = Look::TextButton(*parts.card, name + "Button", {{0.5f, 0}, {0.5f, 0}, {0, 80}, {600, 160}},
                                button, Look::ButtonKind::Primary, 56);
    parts.root->SetActive(false);
    Popup popup;
    popup.root = parts.root;
    popup.button = ok.GetComponent<Button>();
    popup.caption = ok.FindChild(name + "ButtonText")->GetComponent<Text>();
    return popup;
}

} // namespace

LoadingView& LoadingView::Build(GameApp& app, UiScene& ui) {
    View& root = ui.Root().AddChild("LoadingScreen");
    root.Stretch();
    root.AddComponent<Image>(nullptr, Look::Background).raycastTarget = false;
    auto& view = root.AddComponent<LoadingView>();

    View& safe = root.AddChild("LoadingSafeArea");
    safe.Stretch();
    safe.AddComponent<SafeAreaFitter>();
    View& logo = safe.AddChild("LoadingLogo");
    logo.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 380}, {520, 520});
    logo.AddComponent<Image>(Sprites::Art("rig_gpu")).raycastTarget = false;
    View& coin = safe.AddChild("LoadingCoin");
    coin.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {190, 560}, {220, 220});
    coin.AddComponent<Image>(Sprites::Art("btc")).raycastTarget = false;
    auto& name = Look::Label(safe, "LoadingTitle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 170}},
                             "IDLE RIG", {120, Look::Accent, Look::TitleFace, TextAlign::Center});
    name.SetWrap(false);
    Look::Label(safe, "LoadingSubtitle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {1000, 80}},
                "mine your way to the moon", Look::Body());
    view.progressFill = &Look::ProgressBar(safe, "LoadingProgressBar",
                                           {{0.5f, 0}, {0.5f, 0}, {0, 300}, {820, 64}}, Look::Gold);
    view.progressText = &Look::Label(safe, "LoadingProgressText", {{0.5f, 0}, {0.5f, 0}, {0, 200}, {820, 70}},
                                     "", Look::Caption());

    View& popupLayer = root.AddChild("LoadingPopups");
    popupLayer.Stretch();
    popupLayer.AddComponent<SafeAreaFitter>();
    LoadingSceneParts parts{app, ui, popupLayer};
    InstallStartupPopups(parts);
    view.popups = parts.popups;
    if (!view.popups) {
        auto basic = std::make_shared<BasicLoadingPopups>(ui.Loop(), popupLayer,
                                                          app.Container().TryResolve<DeviceInfo>().get());
        ui.Own(basic);
        view.popups = basic.get();
    }
    view.SetProgress(0);
    return view;
}

void LoadingView::SetProgress(float fill) {
    if (fill == _progress)
        return;
    _progress = fill;
    if (progressFill)
        progressFill->fillAmount = fill;
    if (progressText)
        progressText->SetText(fmt::format("Loading {}%", static_cast<int>(std::lround(fill * 100))));
}

BasicLoadingPopups::BasicLoadingPopups(MainLoop& loop, View& layer, DeviceInfo* device)
    : _loop(loop), _device(device) {
    auto noInternet = MakePopup(layer, "NoInternetPopup", "No Internet Connection",
                                "You don't have the internet connection or it is too low.", "TRY AGAIN");
    _noInternet = noInternet.root;
    _tryAgainButton = noInternet.button;
    _tryAgainText = noInternet.caption;
    View& loader = _tryAgainButton->GetView().AddChild("NoInternetLoader");
    loader.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
    loader.AddComponent<Image>(Sprites::Art("loader"), Look::TextOnLight).raycastTarget = false;
    loader.AddComponent<Spinner>();
    loader.SetActive(false);
    _loader = &loader;
    _tryAgainButton->AddListener([this] {
        _loader->SetActive(true);
        _tryAgainText->GetView().SetActive(false);
        _tryAgainButton->SetInteractable(false);
        _retryTimer = _loop.GetTimers().Once(1.0, [this] {
            if (_tryAgain) {
                auto action = _tryAgain;
                action();
            }
        });
    });
    _returned = _loop.OnReturn([this] { ReConfigure(); });

    auto update = MakePopup(layer, "ForceUpdatePopup", "Update needed",
                            "A new version of the game is out. Update it to go on mining.", "UPDATE");
    _forceUpdate = update.root;
    update.button->AddListener([this] {
        if (_device && !_appUrl.empty())
            _device->OpenUrl(_appUrl);
    });

    auto access = MakePopup(layer, "NoAccessPopup", "No access",
                            "This account can't play right now. Write to us if you think it is a mistake.",
                            "CONTACT US");
    _noAccess = access.root;
    access.button->AddListener([] { Log::Info("No access: contact support"); });
}

void BasicLoadingPopups::ReConfigure() {
    _loader->SetActive(false);
    _tryAgainText->GetView().SetActive(true);
    _tryAgainButton->SetInteractable(true);
}

void BasicLoadingPopups::ShowNoInternetPopup(std::function<void()> tryAgain) {
    _tryAgain = std::move(tryAgain);
    _noInternet->SetActive(true);
    _noInternet->SetAsLastSibling();
    ReConfigure();
}

void BasicLoadingPopups::HideNoInternetPopup() {
    _retryTimer.Dispose();
    _noInternet->SetActive(false);
}

void BasicLoadingPopups::ShowForceUpdatePopup(const std::string& appUrl) {
    _appUrl = appUrl;
    _forceUpdate->SetActive(true);
    _forceUpdate->SetAsLastSibling();
}

void BasicLoadingPopups::ShowNoAccessPopup() {
    _noAccess->SetActive(true);
    _noAccess->SetAsLastSibling();
}

} // namespace idlerig
