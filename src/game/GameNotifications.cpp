/*
 * Turns two game events, the player leaving and a booster starting, into local notifications made
 * and scheduled through the manager. Booster messages carry the booster type as their group, which
 * is how a later booster finds and replaces the pending one. Booster times are in server seconds
 * and are turned into system clock times for delivery.
 */
#include "game/GameNotifications.h"

#include "services/NotificationManager.h"

#include <chrono>
#include <vector>

namespace idlerig {

GameNotifications::GameNotifications(NotificationManager& manager, std::function<std::int64_t()> serverNow)
    : _manager(manager), _serverNow(std::move(serverNow)) {}

void GameNotifications::ScheduleReturnReminder() {
    auto notification = _manager.CreateNotification();
    if (!notification)
        return;
    notification->Title = "Offline Earnings";
    notification->Body = "You have mined a lot of Bitcoins!\nCome back and claim!";
    notification->SmallIcon = SmallIcon;
    notification->LargeIcon = LargeIcon;
    notification->DeliveryTime = _manager.Now() + std::chrono::seconds(ReturnReminderDelaySeconds);
    _manager.ScheduleNotification(*notification);
}

void GameNotifications::OnBoosterApplied(const std::shared_ptr<FiniteBooster>& booster) {
    if (!booster || booster->boosterType != "multiplier")
        return;
    // A booster started at 100 still passes at 109 and is ignored from 110 on.
    if (_serverNow() - booster->startTime > BoosterFreshnessSeconds)
        return; // re-applied from the server's list at start-up, not just started
    const auto finish = std::chrono::system_clock::from_time_t(
        static_cast<std::time_t>(booster->startTime + booster->duration));

    // Pending messages of this type that end no later than the new booster, or have no delivery
    // time, are replaced. With a new end at 800, one due at 500 is cancelled; one due at 900 stays
    // and no new one is added.
    bool laterAnnounced = false;
    std::vector<std::int32_t> collected;
    for (const auto& pending : _manager.PendingNotifications()) {
        if (!pending || pending->Group != booster->boosterType)
            continue;
        if (pending->DeliveryTime && *pending->DeliveryTime > finish)
            laterAnnounced = true;
        else
            collected.push_back(pending->Id);
    }
    // Cancelled after the walk, since cancelling may change the pending list.
    for (auto id : collected)
        _manager.CancelNotification(id);
    if (laterAnnounced)
        return;

    auto notification = _manager.CreateNotification();
    if (!notification)
        return;
    notification->Group = booster->boosterType;
    notification->Title = "Profit Booster";
    notification->Body = "Your profit multiplier is over.";
    notification->SmallIcon = SmallIcon;
    notification->LargeIcon = LargeIcon;
    notification->DeliveryTime = finish;
    if (auto entry = _manager.ScheduleNotification(*notification))
        entry->Reschedule = true;
}

void GameNotifications::DismissAll() {
    _manager.DismissAllNotifications();
}

} // namespace idlerig
