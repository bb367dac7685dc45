/*
 * Checks what ends up in the notification manager's pending list when boosters are applied or a
 * return reminder is scheduled. The manager's clock is fixed at 1700000000 and the game
 * notifications read the fixture's `now`, which starts at the same second, so delivery times can
 * be compared exactly. No test steps the loop; each one reads the list straight after its calls.
 */
#include "game/GameNotifications.h"

#include "engine/MainLoop.h"
#include "services/NotificationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace idlerig {
namespace {

class GameNotificationsTest : public ::testing::Test {
protected:
    GameNotificationsTest() {
        std::random_device random;
        // The random number keeps test processes running at the same time from sharing one file.
        file = std::filesystem::temp_directory_path() /
               ("idlerig_notifications_" + std::to_string(random()) + ".json");
        NotificationManagerSettings settings;
        settings.file = file;
        settings.now = [] { return std::chrono::system_clock::from_time_t(1700000000); };
        manager = std::make_unique<NotificationManager>(loop.GetTimers(), settings);
        manager->Initialize({NotificationChannel{"channel_id", "Default Channel", "Generic notifications"}});
        notifications = std::make_unique<GameNotifications>(*manager, [this] { return now; });
    }
    ~GameNotificationsTest() override {
        // Goes before the manager it was built on. The file is removed last, since the manager's
        // closing write would otherwise leave it behind.
        notifications.reset();
        manager.reset(); // writes the lists once more
        std::filesystem::remove(file);
    }

    static std::shared_ptr<FiniteBooster> Booster(std::int64_t start, std::int64_t duration,
                                                  std::string type = "multiplier") {
        auto booster = std::make_shared<FiniteBooster>();
        booster->startTime = start;
        booster->duration = duration;
        booster->boosterType = std::move(type);
        return booster;
    }
    // Delivery times, in Unix seconds, of the pending notifications in the "multiplier" group;
    // each of those must have a time set, as it is dereferenced unchecked.
    std::vector<std::int64_t> BoosterEnds() const {
        std::vector<std::int64_t> ends;
        for (auto& p : manager->PendingNotifications())
            if (p->Group == "multiplier")
                ends.push_back(std::chrono::system_clock::to_time_t(*p->DeliveryTime));
        return ends;
    }

    // Declared before the manager, which is built on its timers, so it is destroyed after it.
    MainLoop loop;
    std::filesystem::path file;
    std::unique_ptr<NotificationManager> manager;
    std::int64_t now = 1700000000;
    std::unique_ptr<GameNotifications> notifications;
};

TEST_F(GameNotificationsTest, OnlyTheLatestBoosterEndIsAnnounced) {
    notifications->OnBoosterApplied(Booster(now, 600));
    EXPECT_EQ(BoosterEnds(), std::vector<std::int64_t>{now + 600});
    notifications->OnBoosterApplied(Booster(now, 1200)); // ends later: replaces the first
    EXPECT_EQ(BoosterEnds(), std::vector<std::int64_t>{now + 1200});
    notifications->OnBoosterApplied(Booster(now, 300)); // ends earlier: nothing changes
    EXPECT_EQ(BoosterEnds(), std::vector<std::int64_t>{now + 1200});
    // Counts every group, so the replaced announcement is really gone.
    ASSERT_EQ(manager->PendingNotifications().size(), 1u);
    EXPECT_TRUE(manager->PendingNotifications()[0]->Reschedule);
}

TEST_F(GameNotificationsTest, OtherTypesAndBoostersStartedLongAgoAreNotAnnounced) {
    notifications->OnBoosterApplied(Booster(now, 600, "timeskip"));
    // Would run for another 590 s, but a start 10 s ago is already too old.
    notifications->OnBoosterApplied(Booster(now - 10, 600));
    EXPECT_TRUE(manager->PendingNotifications().empty());
    notifications->OnBoosterApplied(Booster(now - 9, 600)); // 9 s is still fresh
    EXPECT_EQ(manager->PendingNotifications().size(), 1u);
}

TEST_F(GameNotificationsTest, EveryLeaveAsksForAReturnReminderADayLater) {
    notifications->ScheduleReturnReminder();
    notifications->ScheduleReturnReminder();
    // Unlike booster ends, a second reminder does not replace the first.
    ASSERT_EQ(manager->PendingNotifications().size(), 2u);
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*manager->PendingNotifications()[0]->DeliveryTime),
              1700000000 + 86400);
}

} // namespace
} // namespace idlerig
