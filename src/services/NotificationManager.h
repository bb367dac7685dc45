#pragma once
// Local notifications of the platform, simulated on this machine. After Initialize (which
// registers the channels) the game creates notifications, schedules them (getting the pending
// entry), cancels them by id, dismisses the displayed ones and reads the pending list. The pending
// and displayed lists are kept in a JSON file in the app data folder (written atomically), so they
// survive restarts (a file that is not such lists, or is longer than MaxFileBytes, is not read:
// it is kept aside as "<file>.corrupt" and the lists start empty); every second (and on Initialize) the
// notifications whose delivery time has come are "delivered": logged and moved to the displayed list. Times
// are wall-clock calendar times from an injectable source. App-wide single instance, main thread only.

#include "engine/Timers.h"
#include "reactive/EventStream.h"
#include "reactive/Subscription.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

using NotificationTime = std::chrono::system_clock::time_point;

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    int Importance = 3; // 0 (none) .. 4 (high)
};

struct LocalNotification {
    std::optional<std::int32_t> Id; // given by the manager when scheduled, unless set
    std::string Title;
    std::string Body;
    std::string Group;
    std::string SmallIcon;
    std::string LargeIcon;
    std::string ChannelId; // empty: the first registered channel
    std::optional<NotificationTime> DeliveryTime;
};

// A scheduled notification. The game may set Reschedule; it is kept with the entry (this manager
// keeps every pending entry across returns and restarts, so nothing else depends on it).
struct PendingNotification {
    LocalNotification Notification;
    std::int32_t Id = 0;
    std::string Group;
    std::optional<NotificationTime> DeliveryTime;
    bool Reschedule = false;
};

struct NotificationManagerSettings {
    std::filesystem::path file;            // e.g. <app data>/notifications.json
    std::function<NotificationTime()> now; // default: the system clock
    double checkIntervalSeconds = 1.0;
};

class NotificationManager {
public:
    static constexpr std::uintmax_t MaxFileBytes = 1024 * 1024; // far beyond any real lists
    NotificationManager(Timers& timers, NotificationManagerSettings settings);
    ~NotificationManager(); // writes the lists once more (flags set on entries since the last change)
    NotificationManager(const NotificationManager&) = delete;
    NotificationManager& operator=(const NotificationManager&) = delete;

    // Registers the channels, reads the kept lists and delivers what is due. Again: adds channels.
    void Initialize(std::vector<NotificationChannel> channels);
    bool Initialized() const { return _initialized; }

    // A new notification (none when no platform is behind the manager). Throws std::logic_error
    // before Initialize.
    std::optional<LocalNotification> CreateNotification() const;
    // Schedules it; a notification without a delivery time is delivered on the next check. Returns
    // the pending entry, which stays valid until it is delivered or cancelled.
    std::shared_ptr<PendingNotification> ScheduleNotification(const LocalNotification& notification);
    void CancelNotification(std::int32_t id); // a pending one; unknown ids are ignored
    void DismissAllNotifications();           // the displayed ones; pending ones stay
    void CancelAllNotifications();

    const std::vector<std::shared_ptr<PendingNotification>>& PendingNotifications() const { return _pending; }
    const std::vector<LocalNotification>& DisplayedNotifications() const { return _displayed; }
    const std::vector<NotificationChannel>& Channels() const { return _channels; }
    const EventStream<LocalNotification>& Delivered() const { return _delivered; }

    void DeliverDue();            // delivers every pending notification whose time has come
    NotificationTime Now() const; // the manager's wall clock

private:
    void Load();
    void Save() const;

    Timers& _timers;
    NotificationManagerSettings _settings;
    bool _initialized = false;
    std::vector<NotificationChannel> _channels;
    std::vector<std::shared_ptr<PendingNotification>> _pending;
    std::vector<LocalNotification> _displayed;
    std::int32_t _nextId = 1;
    EventStream<LocalNotification> _delivered;
    Subscription _checkTimer;
};

// The scene helper with the default channel and a test message.
class NotificationHelper {
public:
    explicit NotificationHelper(NotificationManager& manager) : _manager(manager) {}
    // Registers "channel_id" / "Default Channel" / "Generic notifications", importance 4.
    void Initialize();
    // Schedules the "Offline Earnings" message on "channel_id" 15 s from now; returns its id (none
    // when the manager gives no notification).
    std::optional<std::int32_t> SendTestMessage();

private:
    NotificationManager& _manager;
};

} // namespace idlerig
