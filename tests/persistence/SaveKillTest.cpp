// A process killed at random moments during a loop of saves always leaves a save file that reads.

#include "TestPaths.h"
#include "TestSupport.h"
#include "persistence/LocalSaveController.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

extern char** environ;

namespace idlerig {
namespace {

class SaveKillTest : public test::TempFolderTest {
protected:
    // The controller was built on the loop and the folder, so it goes before the base class takes
    // those down.
    void TearDown() override {
        DrainWorkers(nullptr);
        local.reset();
        TempFolderTest::TearDown();
    }

    test::FakeHttp http;
    std::shared_ptr<LocalStorageHelper> storage = std::make_shared<LocalStorageHelper>(
        http, "", [] { return false; }, folder);
    std::unique_ptr<LocalSaveController> local =
        std::make_unique<LocalSaveController>(loop, storage, "Kill9Test#Abc", folder);
};

TEST_F(SaveKillTest, KilledDuringSavesLeavesAFileThatAlwaysReads) {
    // The fixed seed repeats the same counts and delays in each run, though the moment of the kill
    // still depends on scheduling.
    std::mt19937 rng(1234);
    long first = 1;
    for (int round = 0; round < 12; ++round) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe, which is how it reports its progress.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string folderText = folder.string(), firstText = std::to_string(first);
        char* argv[] = {const_cast<char*>(idlerig::SaveLoopProgram()), const_cast<char*>(folderText.c_str()),
                        const_cast<char*>("Kill9Test#Abc"), const_cast<char*>(firstText.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, idlerig::SaveLoopProgram(), &actions, nullptr, argv, environ), 0);
        // The parent then closes its own writing end; while that stayed open, a child that died
        // early would leave the read below waiting forever.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);

        // Let it finish a few saves, then kill it somewhere inside the next ones.
        const int saves = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < saves; ++i) {
            char byte;
            ASSERT_EQ(::read(out[0], &byte, 1), 1) << "the save loop ended early";
        }
        for (unsigned spin = rng() % 20000; spin > 0; --spin)
            std::this_thread::yield();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(out[0]);
        // Confirms that the signal ended the child, not an exit of its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        std::shared_ptr<PlayerSaveInfo> record;
        std::optional<std::string> failure;
        bool done = false;
        local->LoadSaveFile(
            "default", [&](auto r) { done = true, record = r; },
            [&](const std::string& why) { done = true, failure = why; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
        ASSERT_TRUE(record) << "round " << round << ": " << failure.value_or("");
        // With first at 1 and three bytes read, the file must hold time 3 or later; it may be
        // later because saving went on until the kill.
        EXPECT_GE(record->file_updated_time, first + saves - 1) << "round " << round;
        // The jump puts the next round's times above those already in the file, so an old save
        // cannot pass for a new one.
        first = record->file_updated_time + 1000;
    }
}

} // namespace
} // namespace idlerig
