#pragma once

// The only code that names the preference keys: small settings and facts that survive a restart
// but belong to no game state. Reads give the key's default when it is absent; every write stores
// the key and writes the store to disk before returning. Booleans are the integers 1 and 0.
// Works on PreferencesStore::Default() (tests install their own). Main thread only.

#include <cstdint>
#include <map>
#include <string>

namespace idlerig {

class PlayerPrefsHelper {
public:
    static constexpr const char* SoundEnabledKey = "sound_enabled_key";
    static constexpr const char* MusicEnabledKey = "music_enabled_key";
    static constexpr const char* AutoExchangeKey = "auto_exchange_key";
    static constexpr const char* TutorFinishedKey = "key_tutor_finished";
    static constexpr const char* PlayerTokenKey = "player_token";
    static constexpr const char* LastExchangeRateKey = "key_last_exchange_rate";
    static constexpr const char* InvestorsMultiplierKey = "investors_multiplier";
    static constexpr const char* InvestorsDividerKey = "investors_divider";
    static constexpr const char* InvestorsDividerPowerKey = "investors_divider_power";
    static constexpr const char* PushInitializedKey = "key_push_initialized";
    static constexpr const char* LeaveTimeKey = "last_save_time_key";

    static bool IsSoundEnabled(); // default on
    static void SaveSoundEnabled(bool enabled);
    static bool IsMusicEnabled(); // default on
    static void SaveMusicEnabled(bool enabled);
    static bool IsAutoExchange(); // the key exists and holds 1
    static void SaveAutoExchange(bool enabled);
    static bool IsTutorFinished(); // default not finished
    static void SaveTutorFinished();

    static std::string GetPlayersToken(); // the bearer token of the last sign-in; empty if none
    static void SavePlayerToken(const std::string& token);

    static float GetLastExchangeRate(); // USD per BTC; 10000 until a rate was fetched
    static void SaveLastExchangeRate(float rate);

    // The three investors formula keys with their values (defaults 150, 10 and 15).
    static std::map<std::string, std::int32_t> GetInvestorsCoefs();
    // The same three values read without building any text (the expected investors are
    // recalculated on every mined amount).
    struct InvestorsCoefValues {
        std::int32_t multiplier = 150;
        std::int32_t divider = 10;
        std::int32_t dividerPower = 15;
    };
    static InvestorsCoefValues ReadInvestorsCoefs();
    static void SaveInvestorsCoefs(std::int32_t investorsMultiplier, std::int32_t investorsDivider,
                                   std::int32_t investorsDividerPower);
    // From a sign-in reply with the fields investors_multiplier, investors_divider and
    // investors_divider_power.
    template <typename SignInResponse> static void SaveInvestorsCoefs(const SignInResponse& response) {
        SaveInvestorsCoefs(response.investors_multiplier, response.investors_divider,
                           response.investors_divider_power);
    }

    static void SavePushInitialized();
    // When the app last went to the background; kept as a 32-bit integer, so times past 2038 are
    // stored as its largest value.
    static void SaveLeaveTime(std::int64_t serverSeconds);
};

} // namespace idlerig
