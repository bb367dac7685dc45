/*
 * These tests pin down what a preferences store promises about its JSON file: typed values come
 * back unchanged, unreadable files are set aside, and a flushed value outlives a killed process.
 * Each test works in a temporary folder, and most open a second store on the same path, so that
 * what is read has passed through the disk. Log captures are created before the action whose
 * messages matter. Payload and PayloadNumber serve the kill test, which forks a writer and judges
 * the file after its death.
 */
#include "engine/PreferencesStore.h"

#include "TestSupport.h"
#include "engine/AtomicFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace idlerig {
namespace {

TEST(PreferencesStore, KeepsTypedValuesAcrossInstances) {
    test::TempFolder folder;
    auto file = folder.Path() / "prefs.json";
    {
        // The first store goes out of scope without a Flush, so the values reach the second store
        // only if closing it writes what is pending.
        PreferencesStore store(file);
        store.SetInt("sound_enabled_key", 0);
        store.SetInt("big", INT32_MIN);
        store.SetFloat("key_last_exchange_rate", 43123.457f);
        store.SetFloat("tiny", 1.17549435e-38f);
        store.SetFloat("nan", std::nanf(""));
        store.SetFloat("inf", -INFINITY);
        store.SetString("player_token", "tök\"en\n\\with/specials");
        store.SetString("empty", "");
    }
    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("sound_enabled_key", 1), 0);
    EXPECT_EQ(store.GetInt("big"), INT32_MIN);
    EXPECT_EQ(store.GetFloat("key_last_exchange_rate", 10000), 43123.457f); // bit for bit
    EXPECT_EQ(store.GetFloat("tiny"), 1.17549435e-38f);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetFloat("inf"), -INFINITY);
    EXPECT_EQ(store.GetString("player_token"), "tök\"en\n\\with/specials");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
}

TEST(PreferencesStore, DefaultsForMissingKeysAndOtherTypes) {
    test::TempFolder folder;
    PreferencesStore store(folder.Path() / "prefs.json");
    store.SetInt("count", 3);
    store.SetString("name", "x");
    EXPECT_EQ(store.GetInt("missing", 150), 150);
    EXPECT_EQ(store.GetFloat("count", 10000), 10000); // an int is not read as a float
    EXPECT_EQ(store.GetString("count", "none"), "none");
    EXPECT_EQ(store.GetInt("name", -1), -1);
    store.SetFloat("count", 2.5f); // a write of another type replaces the key
    EXPECT_EQ(store.GetInt("count", -1), -1);
    EXPECT_EQ(store.GetFloat("count"), 2.5f);
    store.DeleteKey("name");
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(store.Flush()); // written in the background: on disk once flushed
    PreferencesStore reread(store.File());
    EXPECT_FALSE(reread.HasKey("name"));
    EXPECT_EQ(reread.GetFloat("count"), 2.5f);
}

TEST(PreferencesStore, ACorruptFileIsLoggedKeptAsideAndReadAsEmpty) {
    // Five ways to be unreadable: cut off mid-object, no JSON, valid JSON whose root is an array,
    // an object whose section has the wrong shape, and an empty file.
    const char* contents[] = {"{\"ints\": {\"a\": 1", "not json at all", "[1, 2]", "{\"ints\": [1]}", ""};
    for (const char* content : contents) {
        test::TempFolder folder;
        auto file = folder.Path() / "prefs.json";
        std::ofstream(file) << content;
        test::LogCapture log;
        PreferencesStore store(file);
        EXPECT_FALSE(store.HasKey("a")) << content;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "corrupt")) << content;
        auto aside = file;
        aside += ".corrupt";
        // The fallback text equals none of the contents, so a missing copy cannot pass as the
        // empty one.
        EXPECT_EQ(AtomicFile::Read(aside).value_or("<missing>"), content);
        store.SetInt("a", 2); // and it works from then on
        store.Flush();
        EXPECT_EQ(PreferencesStore(file).GetInt("a"), 2);
    }
}

TEST(PreferencesStore, AValueOfTheWrongKindIsSkippedNotTheWholeStore) {
    test::TempFolder folder;
    auto file = folder.Path() / "prefs.json";
    // 99999999999 is above the int32 maximum of 2147483647, so it is refused like the text value;
    // these two entries give the two warnings counted below.
    std::ofstream(file)
        << R"({"ints": {"ok": 5, "bad": "text", "huge": 99999999999}, "strings": {"s": "v"}})";
    test::LogCapture log;
    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("ok"), 5);
    EXPECT_FALSE(store.HasKey("bad"));
    EXPECT_FALSE(store.HasKey("huge"));
    EXPECT_EQ(store.GetString("s"), "v");
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 2u);
}

TEST(PreferencesStore, AFailedWriteIsLoggedAndKeepsTheValueInMemory) {
    test::TempFolder folder;
    // A regular file takes the place of the parent directory, so nothing can be created under this
    // path.
    auto file = folder.Path() / "no-such-folder-file" / "prefs.json";
    std::ofstream(folder.Path() / "no-such-folder-file") << "a file where the folder should be";
    test::LogCapture log;
    PreferencesStore store(file);
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Preferences not saved"));
}

TEST(PreferencesStore, AStoredTokenNeverReachesTheLog) {
    test::TempFolder folder;
    {
        // One token becomes known by being set, the other by being loaded. The store that set the
        // first is already gone when the line is logged, so masking has to outlast it.
        PreferencesStore store(folder.Path() / "prefs.json");
        store.SetString("player_token", "eyJhbGciOi.token.written");
    }
    std::ofstream(folder.Path() / "other.json")
        << R"({"strings": {"player_token": "eyJhbGciOi.token.loaded"}})";
    PreferencesStore loaded(folder.Path() / "other.json");
    test::LogCapture log;
    Log::Info("Authorization: Bearer {} / {}", "eyJhbGciOi.token.written", loaded.GetString("player_token"));
    EXPECT_EQ(log.Lines(LogLevel::Info), (std::vector<std::string>{"Authorization: Bearer *** / ***"}));
}

// The letters start at a position given by n and repeat after 26, so Payload(3) begins "3:defg".
// Neighbouring numbers differ in every letter, which exposes a mix of two writes.
std::string Payload(int n) {
    std::string text = std::to_string(n) + ":";
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>('a' + (n + i) % 26);
    return text;
}

// Rebuilds the payload from the number before the colon and compares the whole text, giving -1 for
// a cut or mixed one. A prefix that is not a number makes std::stoi throw.
int PayloadNumber(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos)
        return -1;
    int n = std::stoi(text.substr(0, colon));
    return text == Payload(n) ? n : -1;
}

// A child process rewrites the store as fast as it can, flushing every tenth change and telling the
// parent which change it flushed, and is killed at a random moment; the store must always read back
// whole: the earlier keys intact and the payload of one complete write, never older than the last
// flushed one.
TEST(PreferencesStore, SurvivesAProcessKilledWhileWritingAndKeepsWhatWasFlushed) {
    test::TempFolder folder;
    auto file = folder.Path() / "prefs.json";
    {
        // The seeding store is closed before the first fork, since a forked child inherits only
        // the thread that called fork.
        PreferencesStore store(file);
        store.SetInt("keep", 42);
        store.SetFloat("rate", 0.5f);
    }
    std::mt19937 random(12345);
    int last = 0;
    for (int round = 0; round < 25; ++round) {
        int flushed[2];
        ASSERT_EQ(pipe(flushed), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(flushed[0]);
            PreferencesStore store(file);
            // Carrying on from the stored number keeps the payloads rising from round to round,
            // which the comparison with last depends on.
            int n = store.HasKey("payload") ? PayloadNumber(store.GetString("payload")) : 0;
            for (;;) {
                store.SetString("payload", Payload(++n));
                // The number is sent only after Flush returned true, so the parent never expects
                // an unconfirmed change. An int is small enough for a pipe write to be atomic, so
                // no partial number arrives.
                if (n % 10 == 0 && store.Flush() && write(flushed[1], &n, sizeof n) != sizeof n)
                    _exit(1);
            }
        }
        // The parent has to drop its copy of the write end, or the draining loop below would wait
        // forever instead of meeting end of file.
        close(flushed[1]);
        // Let it flush at least once, then kill it somewhere in its writes.
        int lastFlushed = 0;
        ASSERT_EQ(read(flushed[0], &lastFlushed, sizeof lastFlushed),
                  static_cast<ssize_t>(sizeof lastFlushed));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        // SIGKILL cannot be caught, so no destructor or last flush runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Reports still buffered in the pipe outlive the child, and read returns 0 once they are
        // used up.
        for (int n = 0; read(flushed[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            lastFlushed = n; // the flushes it told of before it died
        close(flushed[0]);

        test::LogCapture log;
        PreferencesStore store(file);
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty()) << "round " << round;
        EXPECT_EQ(store.GetInt("keep"), 42);
        EXPECT_EQ(store.GetFloat("rate"), 0.5f);
        int n = store.HasKey("payload") ? PayloadNumber(store.GetString("payload")) : 0;
        // A later write may have landed too, so with 40 flushed both 40 and 47 pass, while 39 or
        // the -1 of a damaged payload fails.
        ASSERT_GE(n, std::max(last, lastFlushed)) << "round " << round; // whole, and nothing flushed lost
        last = n;
    }
    EXPECT_GT(last, 0);
    auto aside = file;
    aside += ".corrupt";
    EXPECT_FALSE(std::filesystem::exists(aside));
}

// A file far larger than any real store is not read: kept aside next to earlier copies (which stay),
// logged with its path, and the game goes on with defaults.
TEST(PreferencesStore, AFileFarTooLargeIsKeptAsideWithoutOverwritingEarlierCopies) {
    test::TempFolder folder;
    auto file = folder.Path() / "prefs.json";
    auto aside = [&](const char* suffix) {
        auto path = file;
        path += suffix;
        return path;
    };
    std::ofstream(aside(".corrupt")) << "an earlier unreadable store";
    {
        std::ofstream huge(file);
        huge << R"({"ints": {"sound_enabled_key": 0}, "strings": {"junk": ")";
        // The filler alone has MaxFileBytes characters, so the text around it pushes the file over
        // the limit. The JSON is well formed, which leaves size as the reason to refuse it.
        huge << std::string(PreferencesStore::MaxFileBytes, 'x') << "\"}}";
    }
    test::LogCapture log;
    PreferencesStore store(file);
    EXPECT_FALSE(store.HasKey("sound_enabled_key"));
    EXPECT_EQ(store.GetInt("sound_enabled_key", 1), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, aside(".corrupt.1").string()));
    EXPECT_EQ(AtomicFile::Read(aside(".corrupt")).value_or(""), "an earlier unreadable store");
    EXPECT_GT(std::filesystem::file_size(aside(".corrupt.1")), PreferencesStore::MaxFileBytes);
    std::ofstream(file) << "not json";
    PreferencesStore again(file); // the next unreadable one gets the next number
    EXPECT_TRUE(std::filesystem::exists(aside(".corrupt.2")));
    store.SetInt("sound_enabled_key", 0);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(PreferencesStore(file).GetInt("sound_enabled_key", 1), 0);
}

} // namespace
} // namespace idlerig
