/*
 * Maps the game's settings onto typed keys of the default preferences store, with a fixed fallback
 * for values that were never saved. Flags are kept as the integers 1 and 0, and the remaining
 * values as integers, floats or strings. Nothing is cached here, so a read made after a save asks
 * the store again.
 */
#include "persistence/PlayerPrefsHelper.h"

#include "engine/PreferencesStore.h"

#include <algorithm>
#include <limits>

namespace idlerig {
namespace {

PreferencesStore& Store() {
    return PreferencesStore::Default();
}

// The store writes itself to disk on every change, so a set key is already flushed.
void SaveInt(const char* key, std::int32_t value) {
    Store().SetInt(key, value);
}

} // namespace

bool PlayerPrefsHelper::IsSoundEnabled() {
    // Sound is on until the player turns it off, as a missing key reads as 1. A stored value other
    // than 1 counts as off.
    return Store().GetInt(SoundEnabledKey, 1) == 1;
}
void PlayerPrefsHelper::SaveSoundEnabled(bool enabled) {
    SaveInt(SoundEnabledKey, enabled ? 1 : 0);
}

bool PlayerPrefsHelper::IsMusicEnabled() {
    // Defaults to on, like the sound setting.
    return Store().GetInt(MusicEnabledKey, 1) == 1;
}
void PlayerPrefsHelper::SaveMusicEnabled(bool enabled) {
    SaveInt(MusicEnabledKey, enabled ? 1 : 0);
}

bool PlayerPrefsHelper::IsAutoExchange() {
    // Off when the key is missing; both the key test and the fallback of 0 lead there.
    return Store().HasKey(AutoExchangeKey) && Store().GetInt(AutoExchangeKey, 0) == 1;
}
void PlayerPrefsHelper::SaveAutoExchange(bool enabled) {
    SaveInt(AutoExchangeKey, enabled ? 1 : 0);
}

bool PlayerPrefsHelper::IsTutorFinished() {
    return Store().GetInt(TutorFinishedKey, 0) == 1;
}
// Only ever sets the flag; there is no counterpart here that clears it.
void PlayerPrefsHelper::SaveTutorFinished() {
    SaveInt(TutorFinishedKey, 1);
}

std::string PlayerPrefsHelper::GetPlayersToken() {
    // An empty text means that no token is stored.
    return Store().GetString(PlayerTokenKey, "");
}
void PlayerPrefsHelper::SavePlayerToken(const std::string& token) {
    Store().SetString(PlayerTokenKey, token);
}

float PlayerPrefsHelper::GetLastExchangeRate() {
    // 10000 stands in until a first rate has been saved.
    return Store().GetFloat(LastExchangeRateKey, 10000.0F);
}
void PlayerPrefsHelper::SaveLastExchangeRate(float rate) {
    Store().SetFloat(LastExchangeRateKey, rate);
}

// Each value is filed under its own preference key, so callers look it up with the same constants
// used for storage.
std::map<std::string, std::int32_t> PlayerPrefsHelper::GetInvestorsCoefs() {
    const InvestorsCoefValues coefs = ReadInvestorsCoefs();
    return {
        {InvestorsMultiplierKey, coefs.multiplier},
        {InvestorsDividerKey, coefs.divider},
        {InvestorsDividerPowerKey, coefs.dividerPower},
    };
}

PlayerPrefsHelper::InvestorsCoefValues PlayerPrefsHelper::ReadInvestorsCoefs() {
    // The fallbacks come from the struct's own member defaults. They apply key by key, so one
    // missing key does not reset the other two.
    const InvestorsCoefValues defaults;
    return {Store().GetInt(InvestorsMultiplierKey, defaults.multiplier),
            Store().GetInt(InvestorsDividerKey, defaults.divider),
            Store().GetInt(InvestorsDividerPowerKey, defaults.dividerPower)};
}

void PlayerPrefsHelper::SaveInvestorsCoefs(std::int32_t investorsMultiplier, std::int32_t investorsDivider,
                                           std::int32_t investorsDividerPower) {
    // Three separate writes, not one transaction, so the keys change one after another.
    SaveInt(InvestorsMultiplierKey, investorsMultiplier);
    SaveInt(InvestorsDividerKey, investorsDivider);
    SaveInt(InvestorsDividerPowerKey, investorsDividerPower);
}

void PlayerPrefsHelper::SavePushInitialized() {
    SaveInt(PushInitializedKey, 1);
}
void PlayerPrefsHelper::SaveLeaveTime(std::int64_t serverSeconds) {
    // The key stays a 32-bit integer, as stored files hold it; a later time keeps its last second.
    SaveInt(LeaveTimeKey, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                              serverSeconds, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max())));
}

} // namespace idlerig
