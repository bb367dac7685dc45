#pragma once
// The local notifications the game schedules: the "Offline Earnings" reminder a day after the
// player leaves, and the "Profit Booster" message when a just-started profit booster ends (at most
// one pending per booster type, for the latest end). Main thread only; the manager must outlive it.

#include "mining/FiniteBooster.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace idlerig {

class NotificationManager;

class GameNotifications {
public:
    static constexpr const char* SmallIcon = "small_icon";
    static constexpr const char* LargeIcon = "large_icon";
    static constexpr std::int64_t ReturnReminderDelaySeconds = 86400;
    static constexpr std::int64_t BoosterFreshnessSeconds = 9;

    // serverNow: the game's clock (server seconds).
    GameNotifications(NotificationManager& manager, std::function<std::int64_t()> serverNow);

    void ScheduleReturnReminder();
    void OnBoosterApplied(const std::shared_ptr<FiniteBooster>& booster);
    void DismissAll();

private:
    NotificationManager& _manager;
    std::function<std::int64_t()> _serverNow;
};

} // namespace idlerig
