/*
 * Checks the engine's supporting services: the log with its masking, configuration lookup, the
 * device's identity and settings, and the data folder. The tests use real files in temporary
 * folders and read back what was written, while a log capture collects lines for comparison. Part
 * of the state belongs to the whole process and not to an object, namely the log's file and
 * secrets, the environment variables and the data folder setting. A change made in one test can
 * therefore reach the tests that run after it.
 */
#include "engine/AppConfig.h"
#include "engine/AppPaths.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"

#include "TestSupport.h"
#include "engine/AtomicFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace idlerig {
namespace {

TEST(Log, WritesThreeLevelsToListenersAndTheFileAndMasksSecrets) {
    test::TempFolder folder;
    test::LogCapture capture;
    ASSERT_TRUE(Log::OpenFile(folder.Path()));
    // Registered ahead of the lines that contain it. Both outputs, the listeners' text and the
    // file, have to come out masked.
    Log::AddSecret("s3cr3t-token-value");
    Log::AddSecret("abc"); // too short to mask safely: ignored
    Log::Info("GAME STATE: {} {}", "signed in", 3);
    Log::Warning("Authorization: Bearer {}", "s3cr3t-token-value");
    // The secret twice with no gap: each copy becomes three stars, six in all, so masking has to
    // go on directly after a replacement.
    Log::Error("twice s3cr3t-token-values3cr3t-token-value end");
    // Closed before it is read back, so that no line is still waiting in a buffer.
    Log::CloseFile();

    EXPECT_EQ(capture.Lines(LogLevel::Info), (std::vector<std::string>{"GAME STATE: signed in 3"}));
    EXPECT_EQ(capture.Lines(LogLevel::Warning), (std::vector<std::string>{"Authorization: Bearer ***"}));
    EXPECT_EQ(capture.Lines(LogLevel::Error), (std::vector<std::string>{"twice ****** end"}));
    auto file = AtomicFile::Read(folder.Path() / "idlerig.log").value_or("");
    EXPECT_NE(file.find("[info] GAME STATE: signed in 3"), std::string::npos) << file;
    EXPECT_NE(file.find("[warning] Authorization: Bearer ***"), std::string::npos) << file;
    EXPECT_NE(file.find("[error] twice"), std::string::npos) << file;
    // Looks for the beginning of the secret alone, so a value masked only in part would fail too.
    EXPECT_EQ(file.find("s3cr3t"), std::string::npos) << file;
}

TEST(AppConfig, LoadsTheGameConfigurationAndMasksItsSecrets) {
    // Works on the real configuration file, so editing its environment, its test mode or its
    // secret can break this test.
    auto config = AppConfig::Load(AppConfig::FindPath());
    EXPECT_EQ(config.GetString("/build/environment"), "LocalHost");
    EXPECT_TRUE(config.GetBool("/build/test_mode"));
    auto secret = config.GetString("/environments/LocalHost/client_secret");
    EXPECT_EQ(secret.size(), 43u);
    test::LogCapture capture;
    // The test does not register either value itself. That both come out as stars shows that
    // loading the configuration did it.
    Log::Info("secret={} phrase={}", secret, config.GetString("/save_pass_phrase"));
    EXPECT_EQ(capture.Lines(LogLevel::Info), (std::vector<std::string>{"secret=*** phrase=***"}));
}

TEST(AppConfig, ReportsMissingFilesKeysAndWrongTypesClearly) {
    test::TempFolder folder;
    // Passes only if the call throws an AppConfigError whose text contains the given part. Another
    // type of exception is not caught here and fails the test on its own.
    auto expectError = [](auto&& call, const std::string& part) {
        try {
            call();
            ADD_FAILURE() << "no error; expected one with " << part;
        } catch (const AppConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    };
    expectError([&] { AppConfig::Load(folder.Path() / "none.json"); }, "cannot be opened");
    std::ofstream(folder.Path() / "bad.json") << "{ not json";
    expectError([&] { AppConfig::Load(folder.Path() / "bad.json"); }, "not valid JSON");
    // Built in memory, so lookup errors can be tested without a file. The path /a/n leads into
    // object a and there to the number 1.
    auto config = AppConfig::FromJson(nlohmann::json{{"a", {{"n", 1}, {"pass_word", "hunter2-x"}}}});
    expectError([&] { config.GetString("/a/missing"); }, "missing key /a/missing");
    expectError([&] { config.GetString("/a/n"); }, "/a/n is not a text");
    expectError([&] { config.GetString("no-slash"); }, "is not a key path");
    EXPECT_EQ(config.GetInt("/a/n"), 1);
    // A missing key is an error only when the caller gives no fallback.
    EXPECT_EQ(config.GetString("/a/other", "fallback"), "fallback");
    // A secret's value never appears in an error, and it is masked in the log.
    try {
        // The value is a text, so reading it as a number fails. The message may name the key but
        // must not quote the value.
        config.GetInt("/a/pass_word");
    } catch (const AppConfigError& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
    }
}

TEST(AppConfig, FindsThePathFromTheArgumentTheEnvironmentOrTheSourceTree) {
    // Two spellings are accepted: the path as the next argument, or in the same argument after an
    // equals sign.
    const char* argv[] = {"idlerig", "--config", "/x/y.json"};
    EXPECT_EQ(AppConfig::FindPath(3, argv), "/x/y.json");
    const char* argv2[] = {"idlerig", "--config=/z.json"};
    EXPECT_EQ(AppConfig::FindPath(2, argv2), "/z.json");
    // The variable counts on the very next call and stops counting once it is unset, so the path
    // is worked out afresh each time.
    setenv("IDLERIG_CONFIG", "/env.json", 1);
    EXPECT_EQ(AppConfig::FindPath(), "/env.json");
    unsetenv("IDLERIG_CONFIG");
    EXPECT_EQ(AppConfig::FindPath().filename(), "idlerig.json");
}

TEST(DeviceInfo, MakesTheDeviceIdOnceAndKeepsIt) {
    test::TempFolder folder;
    std::string first;
    {
        DeviceInfo device({}, folder.Path());
        first = device.DeviceUniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(device.DeviceUniqueIdentifier(), first);
    }
    // The first object is gone by now, so an equal id can only have come from the folder.
    DeviceInfo again({}, folder.Path());
    EXPECT_EQ(again.DeviceUniqueIdentifier(), first);

    // Replaces the stored id with text of the wrong form, which forces a new id to be made.
    std::ofstream(folder.Path() / "device_id") << "garbage";
    DeviceInfo repaired({}, folder.Path());
    auto made = repaired.DeviceUniqueIdentifier();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_NE(made, first);
    // Another object reads the new id back, which proves that it was saved and not merely
    // returned.
    EXPECT_EQ(DeviceInfo({}, folder.Path()).DeviceUniqueIdentifier(), made);
    // The unreadable id is an account: it is kept beside, and a later one never replaces it.
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(folder.Path() / "device_id.unreadable"), "garbage");
    // The name device_id.unreadable is already taken, so this second bad id has to go to
    // device_id.unreadable-2 and leave the first one as it was.
    std::ofstream(folder.Path() / "device_id") << "more garbage";
    DeviceInfo({}, folder.Path()).DeviceUniqueIdentifier();
    EXPECT_EQ(read(folder.Path() / "device_id.unreadable"), "garbage");
    EXPECT_EQ(read(folder.Path() / "device_id.unreadable-2"), "more garbage");

    test::TempFolder other;
    EXPECT_NE(DeviceInfo({}, other.Path()).DeviceUniqueIdentifier(), made); // another install, another id
}

TEST(DeviceInfo, ReportsSettingsLanguageAndRecordsOpenedAddresses) {
    test::TempFolder folder;
    DeviceInfo::Settings settings;
    settings.appVersion = "2.4.1";
    settings.systemLanguage = "German";
    DeviceInfo device(settings, folder.Path());
    EXPECT_EQ(device.AppVersion(), "2.4.1");
    EXPECT_EQ(device.SystemLanguage(), "German");
    // Size and reachability were not set in the settings above, so these are the defaults.
    EXPECT_EQ(device.ScreenWidth(), 1125);
    EXPECT_EQ(device.ScreenHeight(), 2436);
    EXPECT_TRUE(device.IsNetworkReachable());
    device.SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(device.IsNetworkReachable());
    test::LogCapture capture;
    // UseSystemUrlOpener() was not called for this device, so the address is recorded and logged
    // but no scheme is refused.
    device.OpenUrl("market://details?id=com.idlerig.game");
    EXPECT_EQ(device.OpenedUrls(), (std::vector<std::string>{"market://details?id=com.idlerig.game"}));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "market://details?id=com.idlerig.game"));

    struct Case {
        const char* locale;
        const char* language;
    };
    // The encoding after the dot makes no difference, and the C locale counts as English. An
    // unknown code and an empty text both give "Unknown" rather than a default language.
    for (auto c : {Case{"de_DE.UTF-8", "German"}, Case{"en_US", "English"}, Case{"C.UTF-8", "English"},
                   Case{"pt_BR", "Portuguese"}, Case{"xx_YY", "Unknown"}, Case{"", "Unknown"}})
        EXPECT_EQ(DeviceInfo::LanguageFromLocale(c.locale), c.language) << c.locale;
}

// On the desktop an address goes to the system opener as one argument of a program started without a
// shell: an address full of shell metacharacters runs no command, and only web and mail addresses go.
TEST(DeviceInfo, TheSystemOpenerGetsTheAddressAsOneArgumentAndNoShell) {
    test::TempFolder folder;
    const auto dir = folder.Path().string();
    const auto opener = folder.Path() / "opener";
    // A small script plays the opener: it writes the number of its arguments and then each
    // argument on a line of its own. One intact address therefore gives "1" followed by the
    // address.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << dir << "/args'\n";
    // Without execute permission the script could not be started as a program.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    DeviceInfo::Settings settings;
    settings.urlOpener = opener.string();
    DeviceInfo device(settings, folder.Path());
    device.UseSystemUrlOpener(true);

    // If a shell ever saw this text, files named a to d would appear, through $( ), backquotes, a
    // semicolon or a pipe. ${IFS} takes the place of a blank, because an address with a real blank
    // is refused before anything starts.
    const std::string hostile = "https://example.com/?q=$(touch${IFS}" + dir + "/a)&x=`touch${IFS}" + dir +
                                "/b`;touch${IFS}" + dir + "/c|touch${IFS}" + dir + "/d&&'\"\\<>*";
    EXPECT_TRUE(device.OpenUrl(hostile));
    // Waits until the script has ended, so its output file is complete when read. The return value
    // counts the openers since the last wait: 1 here, then 2, then 0.
    EXPECT_EQ(device.WaitForOpeners(), 1);
    EXPECT_EQ(AtomicFile::Read(folder.Path() / "args").value_or(""), "1\n" + hostile + "\n");
    for (const char* touched : {"a", "b", "c", "d"})
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / touched)) << touched;

    EXPECT_TRUE(device.OpenUrl("mailto:support@idlerig.example"));
    EXPECT_TRUE(device.OpenUrl("HTTP://127.0.0.1:3000/pages/terms"));
    EXPECT_EQ(device.WaitForOpeners(), 2);
    // Removed so that its absence at the end proves that no refused address started the script.
    std::filesystem::remove(folder.Path() / "args");
    // The reasons differ: a scheme that is not web or mail, a leading dash that a program could
    // take for an option, a blank or line break inside, nothing after the scheme, or a single
    // slash.
    for (const char* refused :
         {"market://details?id=com.idlerig.game", "file:///etc/passwd", "javascript:alert(1)", "-x https://a",
          "https://a b", "https://a\n;touch x", "https:", "mailto:", "", "http:/one-slash"}) {
        // A fresh capture for each address, so an earlier warning cannot satisfy this check.
        test::LogCapture log;
        EXPECT_FALSE(device.OpenUrl(refused)) << refused;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused")) << refused;
    }
    EXPECT_EQ(device.WaitForOpeners(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "args"));

    // A program that cannot be started has to show up as false from OpenUrl() itself, not only in
    // a later wait.
    settings.urlOpener = dir + "/no-such-opener";
    DeviceInfo missing(settings, folder.Path());
    missing.UseSystemUrlOpener(true);
    EXPECT_FALSE(missing.OpenUrl("https://example.com"));
}

TEST(DeviceInfo, NeverSleepReachesTheDisplaysHook) {
    test::TempFolder folder;
    DeviceInfo device({}, folder.Path());
    device.SetNeverSleep(true); // before the display is there: kept and handed on later
    std::vector<bool> calls;
    // Setting the hook passes on the stored true at once. The change to false then follows as a
    // second call, which gives the list true, false.
    device.SetNeverSleepHook([&](bool on) { calls.push_back(on); });
    device.SetNeverSleep(false);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(device.NeverSleep());
}

TEST(AppPaths, TheDataFolderIsASetting) {
    test::TempFolder folder;
    auto mine = folder.Path() / "data";
    AppPaths::SetDataFolder(mine);
    EXPECT_EQ(AppPaths::DataFolder(), mine);
    EXPECT_TRUE(std::filesystem::is_directory(mine)); // made on first use
    AppPaths::SetDataFolder({});
    setenv("XDG_DATA_HOME", "/tmp/xdg-home", 1);
    // Cleared so that a value from the caller's environment cannot influence the path expected
    // below.
    unsetenv("IDLERIG_DATA_DIR");
    EXPECT_EQ(AppPaths::DefaultDataFolder(), "/tmp/xdg-home/idlerig");
    unsetenv("XDG_DATA_HOME");
    AppPaths::SetDataFolder(mine); // keep later tests away from the real data folder
}

} // namespace
} // namespace idlerig
