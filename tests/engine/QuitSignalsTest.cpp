/*
 * Checks that SIGTERM and SIGINT are only noted when they arrive and reach quit subscribers on the
 * next stepped frame, once. Destroying the object puts back the earlier handler, and a second
 * signal during quitting kills the process, which is tried in a forked child.
 */
#include "engine/QuitSignals.h"

#include "engine/Clock.h"
#include "engine/MainLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace idlerig {
namespace {

TEST(QuitSignals, EitherSignalBecomesTheLoopsQuitNotificationOnTheNextFrame) {
    for (int signal : {SIGTERM, SIGINT}) {
        MainLoop loop(std::make_shared<ManualClock>());
        int quits = 0;
        auto onQuit = loop.OnQuit([&] { ++quits; });
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        {
            QuitSignals signals(loop);
            loop.StepFrame(0.016);
            EXPECT_FALSE(signals.Requested());
            // std::raise returns only after the handler has run, so the count below is taken after
            // delivery but before a frame.
            std::raise(signal);  // caught: the process goes on
            EXPECT_EQ(quits, 0); // nothing happens inside the handler
            loop.StepFrame(0.016);
            EXPECT_EQ(quits, 1) << signal;
            EXPECT_TRUE(signals.Requested());
            EXPECT_EQ(signals.Signal(), signal);
            loop.StepFrames(3, 0.016);
            EXPECT_EQ(quits, 1); // once
        }
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler); // the earlier handler is back
    }
}

TEST(QuitSignals, ASecondSignalWhileQuittingEndsTheProcess) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MainLoop loop(std::make_shared<ManualClock>());
        QuitSignals signals(loop);
        std::raise(SIGTERM);
        loop.StepFrame(0.016); // quitting now, and stuck
        std::raise(SIGTERM);
        // A normal exit here would make WIFSIGNALED false in the parent, so a swallowed second
        // signal fails the test.
        _exit(0); // not reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
} // namespace idlerig
