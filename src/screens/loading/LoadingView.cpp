/*
 * Builds the loading screen, with its background, art, progress bar and a layer for the start-up
 * popups, then shows progress on it. Build returns a view that is ready to use, with popups set
 * and progress at 0, or throws.
 */
#include "screens/loading/LoadingView.h"

#include "game/GameApp.h"
#include "screens/common/Look.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace idlerig {

LoadingView& LoadingView::Build(GameApp& app, UiScene& ui) {
    View& root = ui.Root().AddChild("LoadingScreen");
    root.Stretch();
    root.AddComponent<Image>(nullptr, Look::Background).raycastTarget = false;
    auto& view = root.AddComponent<LoadingView>();

    // The background stays on the root and fills the whole screen, while the content goes into a
    // child fitted to the safe area.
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
    // InstallStartupPopups reports back through parts.popups. Null means that nothing was
    // installed, and loading stops here with an exception instead of failing later when a popup is
    // needed.
    LoadingSceneParts parts{app, ui, popupLayer};
    InstallStartupPopups(parts);
    view.popups = parts.popups;
    if (!view.popups)
        throw std::logic_error("the loading scene has no start-up popups (InstallStartupPopups)");
    view.SetProgress(0);
    return view;
}

void LoadingView::SetProgress(float fill) {
    // A repeated value returns early, which saves formatting and setting the same text again.
    if (fill == _progress)
        return;
    _progress = fill;
    if (progressFill)
        progressFill->fillAmount = fill;
    // The fill is a fraction and is not clamped here, so callers keep it within 0 to 1. The
    // percentage is rounded to the nearest whole number: 0.996 already reads "Loading 100%".
    if (progressText)
        progressText->SetText(fmt::format("Loading {}%", static_cast<int>(std::lround(fill * 100))));
}

} // namespace idlerig
