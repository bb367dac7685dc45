// The tutorial's place in the main scene: until it is built here, the builder's plain stand-in
// shows the steps' hints and ends each step on a tap of its highlighted control.

#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"

namespace idlerig {

void InstallTutorial(MainSceneBuilder&) {}

} // namespace idlerig
