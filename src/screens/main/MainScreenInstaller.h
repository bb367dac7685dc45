#pragma once
// The main scene's registrations, made on every load of the main scene: the miner manager as
// IMinerManager, NavigationSystem (with the shared information popup and the input-blocking
// overlay), the settings records the screens read (ProjectSettings, the RewardModel list,
// ShopDataSO), and every screen folder's installer in the fixed order of ScreenInstallers.h.
// Main thread only.

namespace idlerig {

class MainSceneBuilder;

struct MainScreenInstaller {
    static void InstallBindings(MainSceneBuilder& builder);
};

} // namespace idlerig
