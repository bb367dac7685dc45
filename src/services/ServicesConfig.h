#pragma once
// Reads the services' settings from the game configuration:
//   /applovin/sdk_key, /applovin/ad_unit_id            rewarded ads
//   /devtodev/application_id, /devtodev/secret         analytics
//   /environments/<environment>/store_receipt_key      the store simulator's receipt signing key
// Missing keys and values of the wrong form throw AppConfigError naming the key, never the value.

#include "engine/AppConfig.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevManager.h"

#include <string>

namespace idlerig {

ApplovinSettings LoadApplovinSettings(const AppConfig& config);
DevToDevSettings LoadDevToDevSettings(const AppConfig& config);
// The environment is /build/environment unless given.
std::string LoadStoreReceiptKey(const AppConfig& config, std::string environment = {});

} // namespace idlerig
