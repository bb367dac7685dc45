/*
 * Registers the main scene's shared objects and settings, then runs the screen installers and adds
 * the information popup and the input overlay. Bindings come first, so installers can already
 * resolve them. Views land in the layers in call order, which makes the sequence of calls part of
 * the drawing order.
 */
#include "screens/main/MainScreenInstaller.h"

#include "mining/MinerManagerSystem.h"
#include "screens/common/Look.h"
#include "screens/common/ScreenSettings.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "services/ApplovinManager.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/InfoPopupView.h"
#include "ui/NavigationSystem.h"
#include "ui/Spinner.h"
#include "ui/View.h"

namespace idlerig {

namespace {

// The full-screen overlay that blocks input while a purchase or a server request runs.
CanvasGroup& BuildOverlay(View& layer) {
    View& overlay = layer.AddChild("NavigationOverlay");
    overlay.Stretch();
    auto& group = overlay.AddComponent<CanvasGroup>();
    // Starts invisible and lets input through. The dim image and the spinner both sit under this
    // group, which becomes the navigation's overlayController.
    group.alpha = 0;
    group.blocksRaycasts = false;
    overlay.AddComponent<Image>(nullptr, Look::Dim);
    View& spinner = overlay.AddChild("OverlaySpinner");
    spinner.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {160, 160});
    spinner.AddComponent<Image>(Sprites::Art("loader"), Look::Accent).raycastTarget = false;
    spinner.AddComponent<Spinner>();
    return group;
}

} // namespace

void MainScreenInstaller::InstallBindings(MainSceneBuilder& builder) {
    auto& container = builder.Container();
    // The downcast holds because the builder's constructor accepts only a MinerManagerSystem and
    // returns that same object here.
    auto& minerManager = static_cast<MinerManagerSystem&>(builder.MinerManager());
    // The pointer has no owner, so the container never deletes the manager, which must outlive its
    // use through the container.
    container.BindInstance(std::shared_ptr<MinerManagerSystem>(std::shared_ptr<void>(), &minerManager))
        .As<IMinerManager>();
    builder.RegisterFromScene(builder.Navigation());

    auto settings = ScreenSettings::Load(ScreenSettings::DefaultAssetPath());
    // Each record is copied into its own shared object, as `settings` ends with this function.
    container.BindInstance(std::make_shared<ProjectSettings>(settings.projectSettings));
    container.BindInstance(std::make_shared<std::vector<RewardModel>>(settings.rewardSettings));
    container.BindInstance(std::make_shared<ShopDataSO>(settings.shopData));

    // The screens and popups of the navigation, in its field order.
    InstallWelcomeBackPopup(builder);
    InstallMenuScreen(builder);
    InstallUpgradeScreen(builder);
    InstallBotsScreen(builder);
    InstallInvestorsScreen(builder);
    InstallExchangePopup(builder);
    InstallSupportPopup(builder);
    InstallShopScreen(builder);
    InstallContestScreen(builder);
    InstallLeaderboardScreen(builder);
    InstallRewardPopup(builder);
    InstallCustomAdPopup(builder);

    auto& navigation = builder.Navigation();
    // Built after the navigation's screens so that it draws above them; the overlay follows and so
    // covers the popup too.
    auto& info = InfoPopupView::Build(builder.ScreensLayer());
    // Runs at once and not through OnConstruct, so ApplovinManager must already be resolvable when
    // the bindings are installed.
    info.Construct(navigation, &minerManager, &builder.Ads());
    navigation.infoPopupPresenter = &info;
    navigation.overlayController = &BuildOverlay(builder.ScreensLayer());

    // The playground and its panels.
    InstallPlayground(builder);
    InstallHeader(builder);
    InstallClickBooster(builder);
    InstallBottomPanel(builder);
    InstallTutorial(builder);
}

} // namespace idlerig
