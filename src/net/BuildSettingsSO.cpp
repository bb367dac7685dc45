/*
 * Holds the one settings record in a function-local static; a failed load keeps nothing, so the
 * next Instance call tries again.
 */
#include "net/BuildSettingsSO.h"

#include "engine/AppConfig.h"

#include <memory>

namespace idlerig {
namespace {

std::unique_ptr<BuildSettingsSO>& Kept() {
    static std::unique_ptr<BuildSettingsSO> kept;
    return kept;
}

} // namespace

const BuildSettingsSO& BuildSettingsSO::Instance() {
    auto& kept = Kept();
    if (!kept) {
        auto config = AppConfig::Load(AppConfig::FindPath());
        Install(BuildSettings::Load(config.Root()));
    }
    return *kept;
}

// Destroys the previous record, so references obtained from Instance must not be kept across this
// call.
void BuildSettingsSO::Install(idlerig::BuildSettings settings) {
    auto record = std::make_unique<BuildSettingsSO>();
    record->BuildSettings = std::move(settings);
    Kept() = std::move(record);
}

} // namespace idlerig
