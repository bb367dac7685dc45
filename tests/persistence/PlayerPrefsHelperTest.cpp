/*
 * Checks the typed access to the player's settings and the keys and values it uses in the
 * preferences store. The tests go through three states: nothing saved, everything saved and read
 * by a new store on the same file, and unusual integers put directly into the store.
 * PlayerPrefsHelper works on the store returned by PreferencesStore::Default, so replacing that
 * default switches the helper to another store. The keys are spelled out because changing one
 * would lose the settings of existing players.
 */
#include "persistence/PlayerPrefsHelper.h"

#include "TestSupport.h"

namespace idlerig {
namespace {

using PlayerPrefsHelperTest = test::TempFolderTest;

TEST_F(PlayerPrefsHelperTest, FreshInstallDefaults) {
    EXPECT_TRUE(PlayerPrefsHelper::IsSoundEnabled());
    EXPECT_TRUE(PlayerPrefsHelper::IsMusicEnabled());
    EXPECT_FALSE(PlayerPrefsHelper::IsAutoExchange());
    EXPECT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_EQ(PlayerPrefsHelper::GetPlayersToken(), "");
    EXPECT_EQ(PlayerPrefsHelper::GetLastExchangeRate(), 10000.0F);
    const std::map<std::string, std::int32_t> coefs = {
        {"investors_multiplier", 150}, {"investors_divider", 10}, {"investors_divider_power", 15}};
    EXPECT_EQ(PlayerPrefsHelper::GetInvestorsCoefs(), coefs);
}

TEST_F(PlayerPrefsHelperTest, WritesUseTheirKeysAndSurviveARestart) {
    // A type local to this test is accepted, so the function asks only for members with these
    // names and not for a particular reply class.
    struct SignInReply {
        int investors_multiplier = 200, investors_divider = 12, investors_divider_power = 16;
    };
    PlayerPrefsHelper::SaveSoundEnabled(false);
    PlayerPrefsHelper::SaveMusicEnabled(false);
    PlayerPrefsHelper::SaveAutoExchange(true);
    PlayerPrefsHelper::SaveTutorFinished();
    PlayerPrefsHelper::SavePlayerToken("tok-123");
    PlayerPrefsHelper::SaveLastExchangeRate(64123.5F);
    PlayerPrefsHelper::SaveInvestorsCoefs(SignInReply{});
    PlayerPrefsHelper::SavePushInitialized();
    PlayerPrefsHelper::SaveLeaveTime(1700000000);

    // A new store on the same file: everything was on disk already.
    PreferencesStore::SetDefault(std::make_shared<PreferencesStore>(folder / "prefs.json"));
    // Fetched after the default was replaced. A reference taken earlier would belong to the old
    // store and would prove nothing about the file.
    auto& store = PreferencesStore::Default();
    const struct {
        const char* key;
        int value;
    } ints[] = {
        {"sound_enabled_key", 0},        {"music_enabled_key", 0},      {"auto_exchange_key", 1},
        {"key_tutor_finished", 1},       {"investors_multiplier", 200}, {"investors_divider", 12},
        {"investors_divider_power", 16}, {"key_push_initialized", 1},   {"last_save_time_key", 1700000000},
    };
    for (const auto& c : ints)
        EXPECT_EQ(store.GetInt(c.key, -99), c.value) << c.key;
    EXPECT_EQ(store.GetString("player_token"), "tok-123");
    EXPECT_EQ(store.GetFloat("key_last_exchange_rate"), 64123.5F);
    EXPECT_FALSE(PlayerPrefsHelper::IsSoundEnabled());
    EXPECT_FALSE(PlayerPrefsHelper::IsMusicEnabled());
    EXPECT_TRUE(PlayerPrefsHelper::IsAutoExchange());
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_EQ(PlayerPrefsHelper::GetPlayersToken(), "tok-123");
    EXPECT_EQ(PlayerPrefsHelper::GetLastExchangeRate(), 64123.5F);
    EXPECT_EQ(PlayerPrefsHelper::GetInvestorsCoefs().at("investors_divider_power"), 16);
}

TEST_F(PlayerPrefsHelperTest, BooleansAreOneAndZeroAndOnlyOneIsTrue) {
    PlayerPrefsHelper::SaveAutoExchange(false);
    // Saving false writes a 0 and does not remove the key. This matters for settings that are on
    // by default, where a removed key would read as true again.
    EXPECT_TRUE(PreferencesStore::Default().HasKey("auto_exchange_key"));
    EXPECT_EQ(PreferencesStore::Default().GetInt("auto_exchange_key", -1), 0);
    EXPECT_FALSE(PlayerPrefsHelper::IsAutoExchange());

    // Only the value 1 counts as true. A test for "not zero" would accept 2, -1 and 100.
    for (int stored : {0, 2, -1, 100}) {
        PreferencesStore::Default().SetInt("sound_enabled_key", stored);
        PreferencesStore::Default().SetInt("music_enabled_key", stored);
        PreferencesStore::Default().SetInt("key_tutor_finished", stored);
        EXPECT_FALSE(PlayerPrefsHelper::IsSoundEnabled()) << stored;
        EXPECT_FALSE(PlayerPrefsHelper::IsMusicEnabled()) << stored;
        EXPECT_FALSE(PlayerPrefsHelper::IsTutorFinished()) << stored;
    }
    PlayerPrefsHelper::SaveSoundEnabled(true);
    EXPECT_EQ(PreferencesStore::Default().GetInt("sound_enabled_key", -1), 1);
}

} // namespace
} // namespace idlerig
