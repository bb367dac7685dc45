// The loading scene's start-up popups: until they are built here, the loading view's plain
// popups are used.

#include "screens/loading/LoadingView.h"
#include "screens/main/ScreenInstallers.h"

namespace idlerig {

void InstallStartupPopups(LoadingSceneParts&) {}

} // namespace idlerig
