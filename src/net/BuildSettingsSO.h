#pragma once
// The build's settings record as the rest of the game reaches it: loaded from the game's JSON
// configuration (AppConfig::FindPath) on first use and kept for the app run, unless the
// composition or a test installs one first. Main thread only.

#include "net/BuildSettings.h"

namespace idlerig {

class BuildSettingsSO {
public:
    idlerig::BuildSettings BuildSettings;

    // The kept record; the first call loads it (throws AppConfigError / std::runtime_error when the
    // configuration is missing or wrong).
    static const BuildSettingsSO& Instance();
    // Replaces the kept record.
    static void Install(idlerig::BuildSettings settings);

    static bool IsTestMode() { return Instance().BuildSettings.isTestMode; }
    static EnvironmentType Environment() { return Instance().BuildSettings.environment; }
};

} // namespace idlerig
