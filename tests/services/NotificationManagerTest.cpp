/*
 * Exercises the notification manager with two clocks moved by hand: `now` is the time of day that
 * decides whether a notification is due, and the frames of `frames` give the manager's timers a
 * chance to look. A test that expects a delivery while the manager runs therefore moves `now`
 * first and steps frames second. A restart is played by destroying the manager and making another
 * on the same folder, so only what reached the JSON file carries over.
 */
#include "services/NotificationManager.h"

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace idlerig {
namespace {

using namespace std::chrono_literals;
using test::FrameStepper;
using test::LogCapture;

class NotificationManagerTest : public ::testing::Test {
protected:
    // The process id and the test name keep test processes that run side by side out of one
    // another's files. The folder is also cleared first, because a run that was killed may have
    // left one under the same name.
    NotificationManagerTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("idlerig-notifications-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    ~NotificationManagerTest() override { std::filesystem::remove_all(folder); }

    // The settings hold a lambda that reads the fixture's `now`, so a later change of `now` is
    // seen at once, and the manager must not outlive the fixture.
    std::unique_ptr<NotificationManager> Make() {
        auto manager = std::make_unique<NotificationManager>(
            frames.timers,
            NotificationManagerSettings{folder / "notifications.json", [this] { return now; }, 1.0});
        // The helper is a temporary, yet the channel it registers stays with the manager.
        NotificationHelper(*manager).Initialize();
        return manager;
    }

    std::shared_ptr<PendingNotification> Schedule(NotificationManager& manager, std::string title,
                                                  std::string group, std::chrono::seconds in) {
        auto n = manager.CreateNotification();
        EXPECT_TRUE(n);
        n->Title = std::move(title);
        n->Group = std::move(group);
        // The time is counted from `now` at the moment of this call, so moving the clock later
        // does not shift it.
        n->DeliveryTime = now + in;
        return manager.ScheduleNotification(*n);
    }

    FrameStepper frames;
    std::filesystem::path folder;
    NotificationTime now = NotificationTime(std::chrono::seconds(1'700'000'000));
};

TEST_F(NotificationManagerTest, CreatingBeforeInitializeIsAnError) {
    // Built directly instead of through Make(), which would already have initialized it.
    NotificationManager manager(frames.timers, {folder / "n.json", [this] { return now; }, 1.0});
    EXPECT_THROW((void)manager.CreateNotification(), std::logic_error);
    manager.Initialize({});
    EXPECT_TRUE(manager.CreateNotification());
}

TEST_F(NotificationManagerTest, DeliversOnlyWhenTheTimeHasComeAndKeepsTheRestPending) {
    auto manager = Make();
    LogCapture log;
    auto soon = Schedule(*manager, "Profit Booster", "multiplier", 30s);
    auto later = Schedule(*manager, "Offline Earnings", "", 86400s);
    EXPECT_NE(soon->Id, later->Id);
    EXPECT_EQ(soon->Group, "multiplier");
    EXPECT_EQ(soon->DeliveryTime, now + 30s);
    EXPECT_EQ(manager->PendingNotifications().size(), 2u);

    // One second short of the 30 s: frames do run, so an empty list shows that the time was
    // compared and not merely that nothing looked.
    now += 29s;
    frames.Run(2);
    EXPECT_TRUE(manager->DisplayedNotifications().empty());
    // The clock now stands exactly on DeliveryTime (29 s + 1 s = 30 s), which has to count as due.
    now += 1s;
    frames.Run(2);
    ASSERT_EQ(manager->DisplayedNotifications().size(), 1u);
    EXPECT_EQ(manager->DisplayedNotifications()[0].Title, "Profit Booster");
    ASSERT_EQ(manager->PendingNotifications().size(), 1u);
    EXPECT_EQ(manager->PendingNotifications()[0]->Id, later->Id);
    EXPECT_TRUE(log.Contains("Profit Booster"));

    manager->DismissAllNotifications();
    EXPECT_TRUE(manager->DisplayedNotifications().empty());
    EXPECT_EQ(manager->PendingNotifications().size(), 1u) << "dismissing leaves scheduled ones";
    manager->CancelNotification(later->Id);
    manager->CancelNotification(12345); // unknown: ignored
    EXPECT_TRUE(manager->PendingNotifications().empty());
}

TEST_F(NotificationManagerTest, PendingAndDisplayedListsSurviveARestart) {
    std::int32_t keptId = 0;
    {
        auto manager = Make();
        auto shown = Schedule(*manager, "shown before the restart", "", 1s);
        auto kept = Schedule(*manager, "Profit Booster", "multiplier", 3600s);
        // The flag is set on the returned entry after it was scheduled and is still expected after
        // the restart, so the file must be written from this live entry later than here.
        kept->Reschedule = true;
        keptId = kept->Id;
        auto due = Schedule(*manager, "Offline Earnings", "", 600s);
        // With T as the start, the three entries are due at T+1, T+3600 and T+600. At T+2 only the
        // first one is shown.
        now += 2s;
        frames.Run(1.5);
        ASSERT_EQ(manager->DisplayedNotifications().size(), 1u);
        // Cancelled before the restart, so it must be absent from the single pending entry found
        // afterwards.
        auto cancelled = Schedule(*manager, "cancelled", "", 10s);
        manager->CancelNotification(cancelled->Id);
    }
    now += 900s; // the app was closed; the reminder's time passed meanwhile
    auto manager = Make();
    ASSERT_EQ(manager->PendingNotifications().size(), 1u);
    const auto& kept = *manager->PendingNotifications()[0];
    EXPECT_EQ(kept.Id, keptId);
    EXPECT_EQ(kept.Group, "multiplier");
    // `now` is T+902 here, so the sum comes back to T+3600, the time that was set before the
    // restart.
    EXPECT_EQ(kept.DeliveryTime, now - 900s - 2s + 3600s);
    EXPECT_TRUE(kept.Reschedule);
    // No frame has run since Make(), so the entry due at T+600 was delivered during
    // initialization. It stands behind the restored one, hence index 1 below.
    ASSERT_EQ(manager->DisplayedNotifications().size(), 2u);
    EXPECT_EQ(manager->DisplayedNotifications()[1].Title, "Offline Earnings");

    auto fresh = Schedule(*manager, "new", "", 5s);
    EXPECT_GT(fresh->Id, keptId) << "ids are not reused after a restart";
}

TEST_F(NotificationManagerTest, ACorruptFileIsSetAsideAndTheListsStartEmpty) {
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the manager reads it.
    std::ofstream(folder / "notifications.json") << "{ not json";
    LogCapture log;
    auto manager = Make();
    EXPECT_TRUE(manager->PendingNotifications().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "notifications.json.corrupt"));
    EXPECT_TRUE(log.Contains("not readable"));
    (void)Schedule(*manager, "after", "", 5s);
    // The first manager is still alive and no frame has run, so the entry can only be in the file
    // if scheduling wrote it straight away.
    auto again = Make();
    EXPECT_EQ(again->PendingNotifications().size(), 1u);
}

// Lists padded far past any real file (spaces are JSON too) are not read; the file is kept aside
// beside an earlier kept one, never over it.
TEST_F(NotificationManagerTest, AFileFarLongerThanAnyListsIsKeptAsideUnread) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "notifications.json";
    std::ofstream(folder / "notifications.json.corrupt") << "earlier";
    {
        // The text before the padding is valid and lists one displayed entry. An empty list
        // afterwards thus shows that the length alone kept the file from being used. The block
        // closes the stream before the manager starts.
        std::ofstream out(file);
        out << R"({"next_id": 7, "pending": [], "displayed": [{"id": 3, "title": "old"}]})";
        out << std::string(NotificationManager::MaxFileBytes, ' ');
    }
    LogCapture log;
    auto manager = Make();
    EXPECT_TRUE(manager->DisplayedNotifications().empty());
    EXPECT_TRUE(log.Contains("longer than"));
    // Larger than the limit means that the file was set aside whole, not cut to the limit.
    EXPECT_GT(std::filesystem::file_size(folder / "notifications.json.corrupt-2"),
              NotificationManager::MaxFileBytes);
    std::ifstream earlier(folder / "notifications.json.corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

TEST_F(NotificationManagerTest, TheTestMessageGoesOutOnTheDefaultChannelFifteenSecondsFromNow) {
    auto manager = Make();
    ASSERT_EQ(manager->Channels().size(), 1u);
    EXPECT_EQ(manager->Channels()[0].Id, "channel_id");
    EXPECT_EQ(manager->Channels()[0].Name, "Default Channel");
    EXPECT_EQ(manager->Channels()[0].Description, "Generic notifications");
    EXPECT_EQ(manager->Channels()[0].Importance, 4);

    // A second helper on the same manager finds the channel that the one in Make() registered.
    auto id = NotificationHelper(*manager).SendTestMessage();
    ASSERT_TRUE(id);
    const auto& entry = *manager->PendingNotifications().at(0);
    EXPECT_EQ(entry.Id, *id);
    EXPECT_EQ(entry.DeliveryTime, now + 15s);
    EXPECT_EQ(entry.Notification.ChannelId, "channel_id");
    EXPECT_EQ(entry.Notification.Title, "Offline Earnings");
    EXPECT_EQ(entry.Notification.Body, "You have mined a lot of Bitcoins!\nCome back and claim!");
}

} // namespace
} // namespace idlerig
