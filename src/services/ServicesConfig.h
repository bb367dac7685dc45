#pragma once
// Reads the services' settings from the game configuration:
//   /applovin/sdk_key, /applovin/ad_unit_id            rewarded ads
//   /devtodev/application_id, /devtodev/secret         analytics
// Missing keys and values of the wrong form throw AppConfigError naming the key, never the value.

#include "engine/AppConfig.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevManager.h"

#include <string>

namespace idlerig {

ApplovinSettings LoadApplovinSettings(const AppConfig& config);
DevToDevSettings LoadDevToDevSettings(const AppConfig& config);

} // namespace idlerig
