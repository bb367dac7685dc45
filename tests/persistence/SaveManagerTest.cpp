/*
 * Drives saving and loading through real encrypted files in a temporary folder and a fake server
 * whose stored callbacks the test calls itself, so it decides when and how a request ends. A load
 * reads the local file, then asks the server, and hands on one record after merging, checking and
 * bounding the two. A save stamps the record, writes the file of the loaded state and uploads the
 * same content. The manager drops saves until a load has finished its local side, so a test has to
 * go through StartRetrieve before it can save through the manager. The server's clock is a global
 * that SetUp sets afresh and that the merge compares stamps with.
 */
#include "persistence/SaveManager.h"

#include "engine/KeptCopies.h"
#include "idlerig-save/SaveTool.h"

#include "TestPaths.h"
#include "TestSupport.h"
#include "engine/Log.h"
#include "engine/ServerTime.h"
#include "persistence/PlayerPrefsHelper.h"
#include "persistence/StringCipher.h"

#include <openssl/evp.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace idlerig {
namespace {

namespace fs = std::filesystem;

const std::string kPass = "Unit7Test#Key";

std::shared_ptr<MinerSaveInfo> Miner(const std::string& type, bool active, int rigs) {
    auto m = std::make_shared<MinerSaveInfo>();
    m->miner_type = type;
    m->is_active = active;
    m->rig_count = rigs;
    return m;
}

// The Junkcoin line matters: a record without one is rejected at load. An event id of 0 stands for
// the default state.
std::shared_ptr<PlayerSaveInfo> Record(int updated, float btc, int eventId = 0) {
    auto r = std::make_shared<PlayerSaveInfo>();
    r->file_updated_time = updated;
    r->btc_coof = btc;
    r->event_id = eventId;
    r->miners = {Miner("Junkcoin", true, 3), Miner("NEM", true, 2)};
    return r;
}

std::vector<std::shared_ptr<AvailableBoosterResponse>> Boosters(std::initializer_list<int> ids) {
    std::vector<std::shared_ptr<AvailableBoosterResponse>> list;
    for (int id : ids) {
        auto b = std::make_shared<AvailableBoosterResponse>();
        b->id = id;
        b->booster_type = "multiplier";
        list.push_back(b);
    }
    return list;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record's JSON with `count` line entries.
std::string ManyLines(int count) {
    PlayerSaveInfo info;
    for (int i = 0; i < count; ++i)
        info.miners.push_back(Miner("Junkcoin", true, 1));
    return info.ToJson();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class SaveTest : public test::TempFolderTest {
protected:
    // Built from the bottom up, since the controller uses the storage and the manager holds on to
    // the controller. TearDown goes the other way.
    void SetUp() override {
        TempFolderTest::SetUp();
        storage = std::make_shared<LocalStorageHelper>(
            http, "", [] { return true; }, folder);
        local = std::make_unique<LocalSaveController>(loop, storage, kPass, folder);
        // The one configured line is what a fresh record starts with.
        SettingsSO::MinerSettings first;
        first.name = MinerType::Junkcoin;
        manager = std::make_unique<SaveManager>(server, *local, std::vector<MinerSettings>{first});
        // The clock is shared by all tests and some of them move it, so it is set for each.
        ServerTime::UtcNowTotalSeconds = 100000; // the server's clock: past every save time used here
    }
    void TearDown() override {
        // Draining comes first because it asks the controller for its pending tasks; the manager
        // goes before the controller it was given by reference.
        Drain();
        manager.reset();
        local.reset();
        TempFolderTest::TearDown();
    }

    // Steps frames until every file task of the controller has ended.
    void Drain() {
        ASSERT_TRUE(StepUntil([&] { return !local || local->PendingFileTasks() == 0; }));
        DrainWorkers();
    }

    // The outcome of LoadSaveFile for a state.
    struct Loaded {
        std::shared_ptr<PlayerSaveInfo> record;
        std::optional<std::string> failure;
    };
    // One of the two fields is filled, depending on which callback runs. A failure with an empty
    // reason still has a value, so test has_value and not the text.
    Loaded Load(const std::string& state) {
        Loaded out;
        bool done = false;
        local->LoadSaveFile(
            state, [&](auto r) { done = true, out.record = r; },
            [&](const std::string& why) { done = true, out.failure = why; });
        EXPECT_TRUE(StepUntil([&] { return done; }));
        return out;
    }

    // Goes straight to the controller, so the record keeps the stamp and contents the test gave
    // it. The manager would refuse the save before a load and would put its own time on it.
    void SaveAndWait(const std::string& state, const std::string& json) {
        bool done = false;
        local->SaveProgress(state, json, [&](const ThreadedTaskResult& r) {
            done = true;
            EXPECT_TRUE(r.succeeded);
        });
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }

    // RetrieveSaveData up to the server request, which the test then answers.
    void StartRetrieve(const std::string& eventId) {
        // The results land in members because the callbacks run after this function has returned,
        // when the test answers the request.
        manager->RetrieveSaveData(
            eventId, [this](auto r) { retrieved = r; }, [this](const std::string& why) { failure = why; });
        // The request goes out only once the local file has been read. Clear server.gets before a
        // second load, or this wait is met at once by the old request.
        ASSERT_TRUE(StepUntil([&] { return !server.gets.empty(); }));
        EXPECT_EQ(server.gets.back().eventId, eventId);
    }

    test::FakeHttp http;
    test::FakeSaveServer server;
    std::shared_ptr<LocalStorageHelper> storage;
    std::unique_ptr<LocalSaveController> local;
    std::unique_ptr<SaveManager> manager;
    std::shared_ptr<PlayerSaveInfo> retrieved;
    std::optional<std::string> failure;
};

TEST_F(SaveTest, FileIsNamedByStateAndHoldsOneLineOfCipherText) {
    // Zero and negative event ids both mean the default state; a positive one becomes the start of
    // the file name.
    const struct {
        int eventId;
        const char* file;
    } cases[] = {{0, "default_saves"}, {-1, "default_saves"}, {42, "42_saves"}};
    for (const auto& c : cases) {
        const auto record = Record(5, 1.5F, c.eventId);
        SaveAndWait(record->CurrentStateName(), record->ToJson());
        const std::string content = ReadFile(folder / c.file);
        ASSERT_FALSE(content.empty()) << c.file;
        // The first line feed is also the last byte, so the cipher text itself contains none and
        // the file can be read as one line.
        EXPECT_EQ(content.find('\n'), content.size() - 1);
        EXPECT_EQ(StringCipher::Decrypt(content.substr(0, content.size() - 1), kPass), record->ToJson());
        const Loaded back = Load(record->CurrentStateName());
        ASSERT_TRUE(back.record) << c.file;
        EXPECT_EQ(back.record->ToJson(), record->ToJson());
    }
}

TEST_F(SaveTest, UnreadableFilesFailTheLoadWithAReason) {
    const std::string good = StringCipher::Encrypt(Record(5, 1.0F)->ToJson(), kPass);
    // Forty bytes encode to 56 characters. The encoding itself is valid, so the load has to fail
    // on the length of what it decodes to.
    const std::string shortBytes = [] {
        unsigned char out[100];
        const unsigned char in[40] = {1, 2, 3};
        return std::string(reinterpret_cast<char*>(out),
                           static_cast<std::size_t>(EVP_EncodeBlock(out, in, 40)));
    }();
    // A null reason means that some failure is required but its wording is left open. The binary
    // content is given with its length because a plain C string would end at the leading zero
    // byte.
    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"missing", "", "File not found"},
        {"empty", "", ""},
        {"only a line feed", "\n", nullptr},
        {"garbage", "this is not a save file\n", nullptr},
        {"truncated", good.substr(0, good.size() / 2) + "\n", nullptr},
        {"shorter than 64 bytes", shortBytes + "\n", nullptr},
        {"other pass phrase", StringCipher::Encrypt("{}", "Other7Phrase!") + "\n", nullptr},
        {"encrypted text that is not JSON", StringCipher::Encrypt("hello", kPass) + "\n", nullptr},
        {"encrypted JSON of the wrong shape", StringCipher::Encrypt("[1,2,3]", kPass) + "\n", nullptr},
        {"encrypted empty text", StringCipher::Encrypt("", kPass) + "\n", "empty save file"},
        {"binary", std::string("\0\xff\x01\n", 4), nullptr},
        {"far larger than any save", std::string(LocalSaveController::MaxSaveFileBytes + 1, 'A'),
         "the file is longer than 1048576 bytes"},
        {"more lines than any game", StringCipher::Encrypt(ManyLines(1001), kPass) + "\n",
         "'miners' has 1001 entries"},
    };
    for (const auto& c : cases) {
        // Both files go, since a copy left by the previous case would push this case's copy to the
        // next number.
        fs::remove(folder / "default_saves");
        fs::remove(folder / "default_saves.unreadable");
        // The missing and the empty case have the same content, so the name decides whether a file
        // is created at all.
        if (std::string(c.name) != "missing")
            WriteFile(folder / "default_saves", c.content);
        const Loaded out = Load("default");
        EXPECT_FALSE(out.record) << c.name;
        ASSERT_TRUE(out.failure.has_value()) << c.name;
        if (c.reason) {
            EXPECT_EQ(*out.failure, c.reason) << c.name;
        }
        // Whatever could not be read is kept beside, before the fresh game can overwrite it.
        const bool nothingToKeep = c.content.empty();
        // Empty content covers both the missing and the empty file: neither leaves a copy.
        EXPECT_EQ(fs::exists(folder / "default_saves.unreadable"), !nothingToKeep) << c.name;
        if (!nothingToKeep) {
            EXPECT_FALSE(fs::exists(folder / "default_saves")) << c.name;
            EXPECT_EQ(ReadFile(folder / "default_saves.unreadable"), c.content) << c.name;
        }
    }
}

// The fresh game's saves go to the file, the unreadable one stays where it was kept, and a second
// unreadable file is kept beside the first without replacing it.
TEST_F(SaveTest, AnUnreadableSaveIsKeptAndNeverOverwritten) {
    WriteFile(folder / "default_saves", "first broken file\n");
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(0, 2.0F));
    ASSERT_TRUE(retrieved);
    // The broken file has been moved away by now, so this save creates a new one in the free
    // place.
    manager->SaveCurrentData(retrieved->miners, retrieved, false, {});
    Drain();
    EXPECT_TRUE(Load("default").record);
    EXPECT_EQ(ReadFile(folder / "default_saves.unreadable"), "first broken file\n");

    auto rejected = Record(9000, 1.0F);
    // This file decrypts and parses, yet it is kept aside like a broken one because the game
    // cannot use it. Its stamp of 9000 does not help it against the server's 10.
    rejected->miners = {Miner("NEM", true, 1)}; // no first line: the game rejects it
    SaveAndWait("default", rejected->ToJson());
    const std::string rejectedBytes = ReadFile(folder / "default_saves");
    server.gets.clear();
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(10, 4.0F));
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(ReadFile(folder / "default_saves.unreadable"), "first broken file\n");
    // The name without a number is taken, so the second copy gets number 2 and the first stays as
    // it was.
    EXPECT_EQ(ReadFile(folder / "default_saves.unreadable-2"), rejectedBytes);
}

TEST_F(SaveTest, StateNamesThatCouldLeaveTheFolderAreRefused) {
    // Not only paths are refused: the empty name and a name with a space are too.
    for (const char* name : {"", "../escape", "a/b", "..", "default_saves/../x", "x y"}) {
        std::optional<ThreadedTaskResult> result;
        local->SaveProgress(name, "{}", [&](const ThreadedTaskResult& r) { result = r; });
        // No frame is stepped before this, so the refusal comes during the call itself, before any
        // file task.
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_FALSE(result->succeeded);
        EXPECT_EQ(Load(name).failure, "bad state name");
    }
    // This is where "../escape" would have landed once the usual ending was added.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape_saves"));
    EXPECT_TRUE(LocalSaveController::IsValidStateName("default"));
    EXPECT_TRUE(LocalSaveController::IsValidStateName("42"));
}

TEST_F(SaveTest, PassPhraseComesFromTheConfiguration) {
    const auto shipped = AppConfig::Load(fs::path(idlerig::SourceDir()) / "config" / "idlerig.json");
    const std::string phrase = LocalSaveController::PassPhrase(shipped);
    // Only the length is compared, which keeps the phrase itself out of the test.
    EXPECT_EQ(phrase.size(), 13u);
    // A missing key and an empty value are both configuration errors, so the game cannot start
    // saving under an empty pass phrase.
    EXPECT_THROW(LocalSaveController::PassPhrase(AppConfig::FromJson(nlohmann::json::object())),
                 AppConfigError);
    EXPECT_THROW(LocalSaveController::PassPhrase(AppConfig::FromJson({{"save_pass_phrase", ""}})),
                 AppConfigError);
}

TEST_F(SaveTest, ValidateInfoCases) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<MinerSaveInfo>> miners;
        float btc;
        bool tutorFinished;
        bool accepted;
        float btcAfter;
        int magnitudeAfter;
    };
    // The line name has to match exactly: a trailing space is enough for rejection. A zero balance
    // before the end of the tutorial becomes 0.2 with magnitude -1, which is 0.0002 at a factor of
    // 1000 for each step; after the tutorial zero is a legitimate balance and stays.
    const Case cases[] = {
        {"no Junkcoin line", {Miner("NEM", true, 4)}, 1.0F, false, false, 1.0F, 0},
        {"no lines", {}, 1.0F, true, false, 1.0F, 0},
        {"display form is not the line name", {Miner("Junkcoin ", true, 1)}, 1.0F, true, false, 1.0F, 0},
        {"zero before the tutorial", {Miner("Junkcoin", true, 3)}, 0.0F, false, true, 0.2F, -1},
        {"zero after the tutorial", {Miner("Junkcoin", true, 3)}, 0.0F, true, true, 0.0F, 0},
        {"balance kept", {Miner("Junkcoin", true, 3)}, 2.5F, false, true, 2.5F, 0},
    };
    for (const auto& c : cases) {
        PlayerSaveInfo info;
        info.miners = c.miners;
        info.btc_coof = c.btc;
        info.file_updated_time = 777;
        EXPECT_EQ(SaveManager::ValidateInfo(info, c.tutorFinished), c.accepted) << c.name;
        // A rejected record is thrown away, so what it holds afterwards does not matter.
        if (!c.accepted)
            continue;
        EXPECT_EQ(info.btc_coof, c.btcAfter) << c.name;
        EXPECT_EQ(info.btc_magnitude, c.magnitudeAfter) << c.name;
    }

    PlayerSaveInfo info;
    info.file_updated_time = 99;
    // The Junkcoin line is in second place and switched off with 7 rigs. It comes back active with
    // a single rig, found by its name and not by its position, while the inactive NEM line stays
    // off.
    info.miners = {Miner("NEM", false, 0), Miner("Junkcoin", false, 7), Miner("Dash", true, 4)};
    info.btc_coof = 1.0F;
    ASSERT_TRUE(SaveManager::ValidateInfo(info, true));
    EXPECT_TRUE(info.miners[1]->is_active);
    EXPECT_EQ(info.miners[1]->rig_count, 1);
    EXPECT_FALSE(info.miners[0]->is_active);
    for (const auto& m : info.miners)
        EXPECT_EQ(m->lastSaveTime, 99);

    // The one-argument form reads the tutorial state from the preferences.
    PlayerSaveInfo zero;
    zero.miners = {Miner("Junkcoin", true, 1)};
    // Changes the stored preferences, which is the only place the one-argument form can learn it
    // from.
    PlayerPrefsHelper::SaveTutorFinished();
    ASSERT_TRUE(SaveManager::ValidateInfo(zero));
    EXPECT_EQ(zero.btc_coof, 0.0F);
}

TEST_F(SaveTest, FirstStartTakesTheServerCopyEvenAtTimeZero) {
    EXPECT_FALSE(manager->canSaveData());
    StartRetrieve("default");
    EXPECT_TRUE(manager->canSaveData()); // the local side has completed (with a fresh record)

    auto copy = Record(0, 3.0F);
    copy->available_boosters = Boosters({4, 5});
    server.gets[0].onSuccess(copy);
    ASSERT_TRUE(retrieved);
    // Compares pointers: the server's record itself is handed on, not a copy of it.
    EXPECT_EQ(retrieved, copy);
    EXPECT_EQ(retrieved->available_boosters->size(), 2u);
    EXPECT_FALSE(failure);
}

TEST_F(SaveTest, FreshRecordOfAFirstStart) {
    const auto fresh = manager->FreshSaveInfo();
    ASSERT_EQ(fresh->miners.size(), 1u);
    EXPECT_EQ(fresh->miners[0]->miner_type, "Junkcoin");
    EXPECT_TRUE(fresh->miners[0]->is_active);
    EXPECT_EQ(fresh->miners[0]->rig_count, 1);
    EXPECT_EQ(fresh->miners[0]->level, 0);
    EXPECT_FALSE(fresh->available_boosters.has_value());
    // Once its line is taken away, the fresh record equals a default one, so the line is all that
    // was added.
    fresh->miners.clear();
    EXPECT_EQ(fresh->ToJson(), PlayerSaveInfo{}.ToJson());
}

TEST_F(SaveTest, NewerCopyWinsTieGoesToServerBoostersAlwaysFromServer) {
    // The second case separates boosters from the rest of the record: the local copy wins with its
    // balance, but its three boosters are gone because the server lists none.
    const struct {
        const char* name;
        int localTime;
        int serverTime;
        bool serverBoosters;
        float expectBtc;
    } cases[] = {
        {"local newer", 2000, 1500, true, 1.0F},
        {"local newer, server owns nothing", 2000, 1500, false, 1.0F},
        {"server newer", 1500, 2000, true, 2.0F},
        {"tie", 1800, 1800, true, 2.0F},
    };
    for (const auto& c : cases) {
        auto localRecord = Record(c.localTime, 1.0F);
        // The ids 1 to 3 exist only in the file and 9 only on the server, so the id found later
        // tells where the boosters came from. The balances 1 and 2 do the same for the record.
        localRecord->available_boosters = Boosters({1, 2, 3});
        SaveAndWait("default", localRecord->ToJson());
        server.gets.clear();
        // Without this, the assertion after the answer could be met by the previous round's
        // record.
        retrieved.reset();
        StartRetrieve("default");
        auto copy = Record(c.serverTime, 2.0F);
        if (c.serverBoosters)
            copy->available_boosters = Boosters({9});
        server.gets[0].onSuccess(copy);
        ASSERT_TRUE(retrieved) << c.name;
        EXPECT_EQ(retrieved->btc_coof, c.expectBtc) << c.name;
        EXPECT_EQ(retrieved->available_boosters.has_value(), c.serverBoosters) << c.name;
        if (c.serverBoosters) {
            ASSERT_EQ(retrieved->available_boosters->size(), 1u) << c.name;
            EXPECT_EQ((*retrieved->available_boosters)[0]->id, 9) << c.name;
        }
        // The lines take the stamp of the record that won, whichever side it came from.
        for (const auto& m : retrieved->miners)
            EXPECT_EQ(m->lastSaveTime, retrieved->file_updated_time) << c.name;
    }
}

TEST_F(SaveTest, LoadFailures) {
    // The server cannot be reached: no record, the reason is told.
    StartRetrieve("42");
    server.gets[0].onFailure("timeout");
    EXPECT_FALSE(retrieved);
    // The server's reason is appended to a fixed beginning, so the text shown to the player still
    // tells what went wrong.
    EXPECT_EQ(failure, "ERROR RETRIEVING STATE timeout");

    // The server's copy has no Junkcoin line and is newer: rejected.
    server.gets.clear();
    failure.reset();
    StartRetrieve("default");
    // At 5000 it beats the local side, and only the winner is checked. The load then fails as a
    // whole instead of falling back on the other record.
    auto bad = Record(5000, 1.0F);
    bad->miners = {Miner("NEM", true, 1)};
    server.gets[0].onSuccess(bad);
    EXPECT_FALSE(retrieved);
    EXPECT_EQ(failure, "wrong player state");

    // A local file without a Junkcoin line counts as no file, so an older server copy still loads.
    auto badLocal = Record(9000, 1.0F);
    // The local record is checked before the merge. Had it taken part, its stamp of 9000 would
    // have beaten the server's 10.
    badLocal->miners = {Miner("NEM", true, 1)};
    SaveAndWait("default", badLocal->ToJson());
    server.gets.clear();
    failure.reset();
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(10, 4.0F));
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->btc_coof, 4.0F);
}

TEST_F(SaveTest, SavesBeforeALoadAreDropped) {
    bool done = false;
    manager->SaveCurrentData({Miner("Junkcoin", true, 1)}, Record(1, 1.0F), false, [&] { done = true; });
    // Gives a wrongly started file task the time to show itself before the folder is looked at.
    Drain();
    EXPECT_FALSE(fs::exists(folder / "default_saves"));
    EXPECT_TRUE(server.puts.empty());
    // A dropped save does not call back either, so a caller must not wait for onDone.
    EXPECT_FALSE(done);
}

TEST_F(SaveTest, SaveWritesTheFileThenUploadsWithPositionsAndTimes) {
    StartRetrieve("42");
    server.gets[0].onSuccess(Record(10, 1.0F, 42)); // two lines
    ASSERT_TRUE(retrieved);

    ServerTime::UtcNowTotalSeconds = 5000;
    std::vector<std::shared_ptr<MinerSaveInfo>> generators = {
        Miner("Junkcoin", true, 8), Miner("NEM", true, 3), Miner("Komodo", true, 1)};
    int doneCalls = 0;
    manager->SaveCurrentData(generators, retrieved, true, [&] { ++doneCalls; });
    // The upload is requested within the call, without a frame in between.
    ASSERT_EQ(server.puts.size(), 1u);
    EXPECT_EQ(server.puts[0].stateName, "42");
    EXPECT_EQ(retrieved->file_updated_time, 5000);
    // The record takes over the list that was passed in, so the two loaded lines give way to
    // three. The pointers are the same, which is why the positions and times below can be read
    // from generators.
    EXPECT_EQ(retrieved->miners, generators);
    for (std::size_t i = 0; i < generators.size(); ++i) {
        // The position follows from the order of the list, so reordering the list reorders the
        // saved game.
        EXPECT_EQ(generators[i]->position, static_cast<int>(i));
        EXPECT_EQ(generators[i]->lastSaveTime, 5000);
    }

    // The upload fails: nothing is called, and the local file already holds this save with the
    // states of every line, the one bought since the load included.
    server.puts[0].onFailure("500");
    EXPECT_EQ(doneCalls, 0);
    Drain();
    const Loaded back = Load("42");
    ASSERT_TRUE(back.record);
    EXPECT_EQ(back.record->file_updated_time, 5000);
    ASSERT_EQ(back.record->miners.size(), 3u);
    EXPECT_EQ(back.record->miners[0]->rig_count, 8);
    EXPECT_EQ(back.record->miners[2]->miner_type, "Komodo");
    // A contest's save leaves the file of the main game alone.
    EXPECT_FALSE(fs::exists(folder / "default_saves"));

    // onDone runs only once the server has accepted the upload.
    manager->SaveCurrentData(generators, retrieved, false, [&] { ++doneCalls; });
    // The failed upload no longer counts as in flight, so this one goes out directly.
    ASSERT_EQ(server.puts.size(), 2u);
    EXPECT_EQ(doneCalls, 0);
    server.puts[1].onSuccess("ok");
    EXPECT_EQ(doneCalls, 1);
}

TEST_F(SaveTest, BurstOfSavesEndsWithTheNewestContent) {
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(10, 1.0F));
    ASSERT_TRUE(retrieved);
    // Frames are stepped only at 7, 14, 21 and 28. Saves therefore arrive both in bunches and
    // while an earlier one is being written, and number 30 must still come last.
    for (int i = 1; i <= 30; ++i) {
        retrieved->usd_coof = static_cast<float>(i);
        ServerTime::UtcNowTotalSeconds = 6000 + i;
        manager->SaveCurrentData(retrieved->miners, retrieved, false, {});
        if (i % 7 == 0)
            loop.StepFrame(1.0 / 60.0); // some saves land while others are being written
    }
    Drain();
    const Loaded back = Load("default");
    ASSERT_TRUE(back.record);
    EXPECT_EQ(back.record->usd_coof, 30.0F);
    EXPECT_EQ(back.record->file_updated_time, 6030);
}

// A slow server does not make uploads pile up: one is in flight, the newest save waits, and the
// saves in between are never sent.
TEST_F(SaveTest, UploadsGoOneAtATimeWithTheNewestWaiting) {
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(10, 1.0F));
    ASSERT_TRUE(retrieved);
    std::vector<int> done;
    for (int i = 1; i <= 4; ++i) {
        retrieved->usd_coof = static_cast<float>(i);
        manager->SaveCurrentData(retrieved->miners, retrieved, false, [&done, i] { done.push_back(i); });
    }
    ASSERT_EQ(server.puts.size(), 1u);
    // One in flight and one waiting: the second and third save were replaced in the waiting place
    // by the fourth.
    EXPECT_EQ(manager->PendingUploads(), 2u);
    // The record object already says 4 by now, so the upload must have been turned into text at
    // the time of its save.
    EXPECT_EQ(PlayerSaveInfo::FromJson(server.puts[0].json)->usd_coof, 1.0F);

    server.puts[0].onSuccess("ok");
    ASSERT_EQ(server.puts.size(), 2u);
    EXPECT_EQ(PlayerSaveInfo::FromJson(server.puts[1].json)->usd_coof, 4.0F); // the newest; 2 and 3 dropped
    // A failed upload is not sent again. Its content is lost to the server until a later save,
    // which carries the whole record.
    server.puts[1].onFailure("no answer: the connection timed out");
    // The callbacks of saves 2 and 3 went away with their uploads, and that of save 4 is not
    // called because its upload failed.
    EXPECT_EQ(done, (std::vector<int>{1}));
    EXPECT_EQ(manager->PendingUploads(), 0u);

    // Once nothing is in flight, a save is sent at once again.
    manager->SaveCurrentData(retrieved->miners, retrieved, false, [&done] { done.push_back(5); });
    ASSERT_EQ(server.puts.size(), 3u);
    server.puts[2].onSuccess("ok");
    EXPECT_EQ(done, (std::vector<int>{1, 5}));
}

// The state that was loaded names the file and address of its saves, whatever the record says.
TEST_F(SaveTest, ARecordNamingAnotherStateSavesWhereItWasLoadedFrom) {
    // The file is that of the default state although the record inside claims event 42. The file
    // wins the merge, so it is this record that has to be corrected.
    SaveAndWait("default", Record(9000, 1.0F, 42)->ToJson()); // newer than the server's copy
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(10, 4.0F));
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->CurrentStateName(), "default");
    manager->SaveCurrentData(retrieved->miners, retrieved, false, {});
    Drain();
    ASSERT_EQ(server.puts.size(), 1u);
    EXPECT_EQ(server.puts[0].stateName, "default");
    EXPECT_FALSE(fs::exists(folder / "42_saves"));
    // The corrected id was written as well, so the contradiction is gone from the file.
    EXPECT_EQ(Load("default").record->event_id, 0);

    // A contest's fresh record names the contest.
    server.gets.clear();
    retrieved.reset();
    StartRetrieve("42");
    server.gets[0].onSuccess(Record(0, 0.0F)); // the server's copy says nothing about the state
    ASSERT_TRUE(retrieved);
    // The copy had event id 0, which would mean the default state; the name used for the load
    // overrides it.
    EXPECT_EQ(retrieved->CurrentStateName(), "42");
}

// Values no game can hold are brought to the edge at load, from the file and from the server.
TEST_F(SaveTest, ValuesOutsideWhatAGameHoldsAreHeldAtTheEdge) {
    PlayerPrefsHelper::SaveTutorFinished(); // no starter balance in place of a zero one
    // One function damages a single value of a good record and the other tells whether the loaded
    // record holds the value at its edge.
    struct Case {
        const char* name;
        std::function<void(PlayerSaveInfo&)> spoil;
        std::function<bool(const PlayerSaveInfo&)> held;
    };
    // A coefficient is kept from 1 up to 1000, and one magnitude step is a factor of 1000, so 0.5
    // at magnitude 1 becomes 500 at magnitude 0. A float near a million moves in steps of 0.0625,
    // so 999999.97 is stored as 1000000 and must end as 1 at magnitude 2, not as 1000 at magnitude
    // 1. Zero, negative and non-finite amounts all end as plain zero with magnitude 0. The lowest
    // int is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {"negative BTC", [](auto& r) { r.btc_coof = -3.0F; },
         [](auto& r) { return r.btc_coof == 0.0F && r.btc_magnitude == 0; }},
        {"negative USD", [](auto& r) { r.usd_coof = -1.0F, r.usd_magnitude = 2; },
         [](auto& r) { return r.usd_coof == 0.0F && r.usd_magnitude == 0; }},
        {"negative investors", [](auto& r) { r.investors_coof = -5.0F; },
         [](auto& r) { return r.investors_coof == 0.0F; }},
        {"negative lifetime", [](auto& r) { r.lifetime_btc_coof = -5.0F; },
         [](auto& r) { return r.lifetime_btc_coof == 0.0F; }},
        {"magnitude at the top of the range",
         [](auto& r) { r.usd_coof = 5.0F, r.usd_magnitude = 2147483647; },
         [](auto& r) { return r.usd_coof == 1.0F && r.usd_magnitude == SaveManager::MaxMagnitude; }},
        {"magnitude at the bottom of the range",
         [](auto& r) { r.leaderboard_btc_coof = 2.0F, r.leaderboard_btc_magnitude = -2147483647 - 1; },
         [](auto& r) { return r.leaderboard_btc_magnitude == -SaveManager::MaxMagnitude; }},
        {"zero with a magnitude", [](auto& r) { r.usd_coof = 0.0F, r.usd_magnitude = 2147483647; },
         [](auto& r) { return r.usd_coof == 0.0F && r.usd_magnitude == 0; }},
        {"the largest float as a coefficient", [](auto& r) { r.investors_coof = 3.4028235e38F; },
         [](auto& r) {
             // Twelve steps of 1000 bring 3.4028235e38 down to about 340.28; the tolerance allows
             // for rounding on the way.
             return std::fabs(r.investors_coof - 340.28235F) < 1e-3F && r.investors_magnitude == 12;
         }},
        {"a coefficient below one", [](auto& r) { r.btc_coof = 0.5F, r.btc_magnitude = 1; },
         [](auto& r) { return r.btc_coof == 500.0F && r.btc_magnitude == 0; }},
        {"a coefficient the float rounds to 1000", [](auto& r) { r.lifetime_btc_coof = 999999.97F; },
         [](auto& r) { return r.lifetime_btc_coof == 1.0F && r.lifetime_btc_magnitude == 2; }},
        {"a coefficient that is not a number",
         [](auto& r) { r.usd_coof = std::nanf(""), r.usd_magnitude = 3; },
         [](auto& r) { return r.usd_coof == 0.0F && r.usd_magnitude == 0; }},
        {"an infinite coefficient", [](auto& r) { r.btc_coof = std::numeric_limits<float>::infinity(); },
         [](auto& r) { return r.btc_coof == 0.0F && r.btc_magnitude == 0; }},
        {"a negative event id", [](auto& r) { r.event_id = -1; }, [](auto& r) { return r.event_id == 0; }},
        {"a period started after its save", [](auto& r) { r.miners[1]->started_at = std::int64_t{1} << 61; },
         [](auto& r) { return r.miners[1]->started_at == r.file_updated_time; }},
        {"rig count that would wrap", [](auto& r) { r.miners[1]->rig_count = 2147483647; },
         [](auto& r) { return r.miners[1]->rig_count == SaveManager::MaxRigCount; }},
        {"negative rig count", [](auto& r) { r.miners[1]->rig_count = -4; },
         [](auto& r) { return r.miners[1]->rig_count == 0; }},
        {"negative level", [](auto& r) { r.miners[0]->level = -1; },
         [](auto& r) { return r.miners[0]->level == 0; }},
        {"negative period start", [](auto& r) { r.miners[0]->started_at = -7; },
         [](auto& r) { return r.miners[0]->started_at == 0; }},
    };
    for (const auto& c : cases) {
        // Both sources go through the same cases. The damaged record is stamped 9000 or 9500 and
        // the good one 10, so the damaged one wins the merge and is the one examined.
        for (const bool fromServer : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromServer ? " (server)" : " (file)"));
            auto spoilt = Record(fromServer ? 9000 : 9500, 1.0F);
            c.spoil(*spoilt);
            SaveAndWait("default", (fromServer ? *Record(10, 1.0F) : *spoilt).ToJson());
            server.gets.clear();
            retrieved.reset();
            StartRetrieve("default");
            server.gets[0].onSuccess(fromServer ? spoilt : Record(10, 1.0F));
            ASSERT_TRUE(StepUntil([&] { return retrieved != nullptr; })); // a replaced file is kept first
            EXPECT_TRUE(c.held(*retrieved));
        }
    }
}

// A server copy stamped far past the server's clock (a buggy or hostile server) counts as stamped
// now. It still wins over an older local file, but a file with more progress is kept aside first,
// named in the log, and each later one beside it; a copy with more progress replaces the file as it
// always did.
TEST_F(SaveTest, AServerCopyStampedInTheFutureCountsAsNowAndALocalFileWithMoreProgressIsKeptAside) {
    std::vector<std::string> warnings;
    auto listening = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning)
            warnings.emplace_back(line);
    });
    const auto now = ServerTime::UtcNowTotalSeconds;
    // The richer record is 60 seconds old. The poorer one counts as now, not as a million seconds
    // ahead, and that is still enough to win.
    auto rich = Record(now - 60, 7.0F);
    rich->lifetime_btc_coof = 512.0F;
    rich->lifetime_btc_magnitude = 2;
    rich->miners[0]->rig_count = 674;
    auto poor = Record(now + 1'000'000, 1.0F);
    poor->lifetime_btc_coof = 2.8F;
    for (int round = 1; round <= 2; ++round) {
        SaveAndWait("default", rich->ToJson());
        const std::string richBytes = ReadFile(folder / "default_saves");
        server.gets.clear();
        retrieved.reset();
        StartRetrieve("default");
        // A new copy for each round, because the manager works on the object it is given and
        // corrects its stamp. The original must keep its future time for the second round and for
        // the save further down.
        server.gets[0].onSuccess(std::make_shared<PlayerSaveInfo>(*poor));
        // The record is delivered only after the richer file has been put aside, which takes some
        // frames.
        ASSERT_TRUE(StepUntil([&] { return retrieved != nullptr; }));
        EXPECT_EQ(retrieved->file_updated_time, now) << "the stamp counts as the server's now";
        EXPECT_EQ(retrieved->lifetime_btc_coof, 2.8F) << "the merge rule is kept";
        for (const auto& miner : retrieved->miners)
            EXPECT_EQ(miner->lastSaveTime, now);
        // The second round finds the first copy in place and uses the next number, so both
        // survive.
        const auto kept = folder / (round == 1 ? "default_saves.replaced" : "default_saves.replaced-2");
        EXPECT_EQ(ReadFile(kept), richBytes) << round;
        // The file was moved, not copied: its place stays empty until the next save.
        EXPECT_FALSE(fs::exists(folder / "default_saves"));
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& line) {
            return line.find(kept.string()) != std::string::npos;
        })) << "the log names the kept copy";
    }

    // A copy with more progress, or a local record that is only the fresh one, keeps nothing aside.
    fs::remove(folder / "default_saves.replaced");
    // Both names are cleared so that the empty list at the end speaks for this load alone.
    fs::remove(folder / "default_saves.replaced-2");
    // Stamped far ahead, the poorer file counts as now and ties with the server's copy, which wins
    // ties. The file has less progress than the winner, so nothing is kept.
    SaveAndWait("default", poor->ToJson());
    server.gets.clear();
    retrieved.reset();
    StartRetrieve("default");
    auto richer = std::make_shared<PlayerSaveInfo>(*rich);
    richer->file_updated_time = now;
    server.gets[0].onSuccess(richer);
    ASSERT_TRUE(StepUntil([&] { return retrieved != nullptr; }));
    EXPECT_EQ(retrieved->miners[0]->rig_count, 674);
    EXPECT_TRUE(KeptCopies::List(folder / "default_saves", "replaced").empty());
}

// The copy kept aside goes back with idlerig-save restore: the save in its place is kept aside in
// turn, and the next start prefers the restored record to the server's copy.
TEST_F(SaveTest, ARestoredCopyIsLoadedAgainAtTheNextStart) {
    const auto now = ServerTime::UtcNowTotalSeconds;
    // Saved 600 seconds ago, this record is older than both the save that takes its place and the
    // server's copy offered later.
    auto rich = Record(now - 600, 7.0F);
    rich->miners[0]->rig_count = 674;
    SaveAndWait("default", rich->ToJson());
    // Puts the file where the game would have kept it, and frees the place for the poorer save.
    fs::rename(folder / "default_saves", folder / "default_saves.replaced");
    SaveAndWait("default", Record(now - 5, 1.0F)->ToJson());
    const std::string poorBytes = ReadFile(folder / "default_saves");

    std::ostringstream out, err;
    EXPECT_EQ(save_tool::Restore(folder / "default_saves.replaced", kPass, now, out, err), 0) << err.str();
    // The save that was in place is moved to the next free number before the restored one takes
    // over.
    EXPECT_EQ(ReadFile(folder / "default_saves.replaced-2"), poorBytes);
    server.gets.clear();
    StartRetrieve("default");
    server.gets[0].onSuccess(Record(now - 1, 2.0F));
    ASSERT_TRUE(StepUntil([&] { return retrieved != nullptr; }));
    // The server's copy is one second old and the restored record was saved 600 seconds ago, so it
    // can win only because restoring gives it a newer stamp; that is why Restore is told the time.
    EXPECT_EQ(retrieved->miners[0]->rig_count, 674);

    // The name alone decides here: no ending, an ending the game does not use, and a file
    // unrelated to saves. Two of the three do not even exist.
    for (const char* name : {"default_saves", "default_saves.old", "notes.txt"}) {
        std::ostringstream ignored, refused;
        EXPECT_EQ(save_tool::Restore(folder / name, kPass, now, ignored, refused), 1) << name;
        EXPECT_NE(refused.str().find("not a copy the game kept aside"), std::string::npos) << name;
    }
    // The name is right this time but the content does not decrypt. The refusal has to come before
    // the save in place is touched, which the load below confirms.
    WriteFile(folder / "default_saves.unreadable", "not a save\n");
    std::ostringstream ignored, refused;
    EXPECT_EQ(save_tool::Restore(folder / "default_saves.unreadable", kPass, now, ignored, refused), 1);
    EXPECT_EQ(Load("default").record->miners[0]->rig_count, 674) << "a refused restore changes nothing";
}

// A local file stamped within the margin past the server's clock keeps its stamp and wins; one
// stamped further ahead counts as now, ties with the server's copy and loses to it.
TEST_F(SaveTest, ALocalFileStampedAheadOfTheServerClockKeepsItsStampOnlyWithinTheMargin) {
    const auto now = ServerTime::UtcNowTotalSeconds;
    // The margin itself still counts as within. At exactly the margin the local stamp stands and
    // beats the server's now; one second more turns it into now, which is a tie, and a tie goes to
    // the server.
    const struct {
        std::int64_t localTime;
        float expectBtc;
    } cases[] = {{now + SaveManager::ClockMargin, 1.0F}, {now + SaveManager::ClockMargin + 1, 2.0F}};
    for (const auto& c : cases) {
        SaveAndWait("default", Record(static_cast<int>(c.localTime), 1.0F)->ToJson());
        server.gets.clear();
        retrieved.reset();
        StartRetrieve("default");
        server.gets[0].onSuccess(Record(static_cast<int>(now), 2.0F));
        ASSERT_TRUE(StepUntil([&] { return retrieved != nullptr; }));
        EXPECT_EQ(retrieved->btc_coof, c.expectBtc) << c.localTime;
    }
}

TEST_F(SaveTest, CallbacksAfterTheManagerIsGoneAreDropped) {
    StartRetrieve("default");
    // Copied out so that it can be called after the manager has gone, as a late answer from the
    // server would do. The call must neither touch the manager nor reach the test's callback.
    auto onSuccess = server.gets[0].onSuccess;
    manager.reset();
    onSuccess(Record(10, 1.0F));
    EXPECT_FALSE(retrieved);
}

} // namespace
} // namespace idlerig
