// The header and side panels's place in the main scene: a placeholder panel until it is built here (the
// builder gives the unset parts stand-ins).

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"

namespace idlerig {

void InstallHeader(MainSceneBuilder& builder) {
    Look::PlaceholderPanel(builder.HeaderRoot(), "Header");
}

} // namespace idlerig
