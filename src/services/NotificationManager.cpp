/*
 * Holds the pending and displayed notifications in memory and mirrors both lists to one JSON file,
 * rewriting it whole after each change made through the manager. Initialize has to run first: it
 * reads the file, delivers what fell due in the meantime and starts the repeating check, and until
 * then creating or scheduling throws. An entry passes from pending to displayed in DeliverDue,
 * which saves the move before telling subscribers. Scheduling and loading raise the same id
 * counter past the ids they meet, so numbers handed out later do not collide with them.
 */
#include "services/NotificationManager.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <system_error>

namespace idlerig {
namespace {

using nlohmann::json;

// Drops anything finer than a millisecond, so a delivery time read back from the file can differ
// slightly from the one first scheduled.
std::int64_t ToUnixMs(NotificationTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}
NotificationTime FromUnixMs(std::int64_t ms) {
    return NotificationTime(
        std::chrono::duration_cast<NotificationTime::duration>(std::chrono::milliseconds(ms)));
}

json ToJson(const LocalNotification& n) {
    json j = {{"title", n.Title},          {"body", n.Body},
              {"group", n.Group},          {"small_icon", n.SmallIcon},
              {"large_icon", n.LargeIcon}, {"channel_id", n.ChannelId}};
    // Unset optionals are left out instead of written as null; the reader then finds no key and
    // leaves them unset.
    if (n.Id)
        j["id"] = *n.Id;
    if (n.DeliveryTime)
        j["delivery_time_ms"] = ToUnixMs(*n.DeliveryTime);
    return j;
}

// Missing texts become empty, but a key holding a value of another type makes value() throw a json
// exception, which Load catches.
LocalNotification NotificationFromJson(const json& j) {
    LocalNotification n;
    n.Title = j.value("title", "");
    n.Body = j.value("body", "");
    n.Group = j.value("group", "");
    n.SmallIcon = j.value("small_icon", "");
    n.LargeIcon = j.value("large_icon", "");
    n.ChannelId = j.value("channel_id", "");
    if (j.contains("id") && j["id"].is_number_integer())
        n.Id = j["id"].get<std::int32_t>();
    if (j.contains("delivery_time_ms") && j["delivery_time_ms"].is_number_integer())
        n.DeliveryTime = FromUnixMs(j["delivery_time_ms"].get<std::int64_t>());
    return n;
}

} // namespace

NotificationManager::NotificationManager(Timers& timers, NotificationManagerSettings settings)
    : _timers(timers), _settings(std::move(settings)) {
    if (!_settings.now)
        _settings.now = [] { return std::chrono::system_clock::now(); };
}

NotificationManager::~NotificationManager() {
    // Without this check, a manager that was never initialised would overwrite the kept file with
    // its empty lists.
    if (_initialized)
        Save();
}

NotificationTime NotificationManager::Now() const {
    return _settings.now();
}

void NotificationManager::Initialize(std::vector<NotificationChannel> channels) {
    for (auto& channel : channels) {
        // A channel registered again moves to the back, which can change the default taken from
        // the front: with A and B present, registering A again leaves B, A, and B becomes the
        // default.
        std::erase_if(_channels, [&](const NotificationChannel& c) { return c.Id == channel.Id; });
        _channels.push_back(std::move(channel));
    }
    if (_initialized)
        return;
    // Set before DeliverDue, which returns at once while this is false. Load comes first so that
    // entries that fell due while the game was closed are delivered here.
    _initialized = true;
    Load();
    DeliverDue();
    _checkTimer = _timers.Interval(_settings.checkIntervalSeconds, [this] { DeliverDue(); });
}

std::optional<LocalNotification> NotificationManager::CreateNotification() const {
    if (!_initialized)
        throw std::logic_error("Must call Initialize() first.");
    LocalNotification notification;
    if (!_channels.empty())
        notification.ChannelId = _channels.front().Id;
    return notification;
}

std::shared_ptr<PendingNotification>
NotificationManager::ScheduleNotification(const LocalNotification& notification) {
    if (!_initialized)
        throw std::logic_error("Must call Initialize() first.");
    auto entry = std::make_shared<PendingNotification>();
    entry->Notification = notification;
    if (entry->Notification.ChannelId.empty() && !_channels.empty())
        entry->Notification.ChannelId = _channels.front().Id;
    if (notification.Id) {
        CancelNotification(*notification.Id); // scheduling an id again replaces it
        entry->Id = *notification.Id;
        // Keeps automatic ids above chosen ones: with the counter at 3, scheduling id 10 moves it
        // to 11, while id 2 leaves it at 3.
        _nextId = std::max(_nextId, entry->Id + 1);
    } else {
        entry->Id = _nextId++;
    }
    // The id and delivery time exist both on the entry and inside its Notification. DeliverDue
    // tests the entry's time, but Save writes the inner copy, so a change to one must be made to
    // the other.
    entry->Notification.Id = entry->Id;
    entry->Group = notification.Group;
    entry->DeliveryTime = notification.DeliveryTime;
    _pending.push_back(entry);
    Save();
    return entry;
}

void NotificationManager::CancelNotification(std::int32_t id) {
    const auto removed = std::erase_if(_pending, [id](const auto& p) { return p->Id == id; });
    if (removed > 0)
        Save();
}

void NotificationManager::CancelAllNotifications() {
    if (_pending.empty())
        return;
    _pending.clear();
    Save();
}

void NotificationManager::DismissAllNotifications() {
    if (_displayed.empty())
        return;
    _displayed.clear();
    Save();
}

void NotificationManager::DeliverDue() {
    if (!_initialized)
        return;
    const auto now = Now();
    std::vector<std::shared_ptr<PendingNotification>> due;
    std::erase_if(_pending, [&](const std::shared_ptr<PendingNotification>& p) {
        // An entry without a time, or with a time equal to now, counts as due.
        if (p->DeliveryTime && *p->DeliveryTime > now)
            return false;
        due.push_back(p);
        return true;
    });
    if (due.empty())
        return;
    for (const auto& p : due) {
        Log::Info("Notification delivered: [{}] {}: {}", p->Notification.ChannelId, p->Notification.Title,
                  p->Notification.Body);
        _displayed.push_back(p->Notification);
    }
    Save();
    // Subscribers run last, over a local list, so a handler may schedule or cancel without
    // disturbing this loop, and the file already shows the entries as displayed.
    for (const auto& p : due)
        _delivered.Push(p->Notification);
}

void NotificationManager::Load() {
    if (_settings.file.empty())
        return;
    auto text = AtomicFile::ReadAtMost(_settings.file, MaxFileBytes);
    if (text.status == AtomicFile::ReadStatus::Missing)
        return; // nothing kept yet
    // With exceptions switched off, bad JSON gives a discarded value; an unreadable file gives
    // null. Neither is an object, so both take the branch below.
    const auto root = text ? json::parse(text.content, nullptr, false) : json();
    if (!root.is_object()) {
        // Kept beside it, never over an earlier copy; the lists start anew.
        std::string error;
        const auto kept = AtomicFile::KeepAside(_settings.file, "corrupt", error);
        Log::Error("Notifications: {} is not readable{}; the lists start empty and it is {}",
                   _settings.file.string(), text ? "" : " (" + text.error + ")",
                   kept ? "kept as " + kept->string() : "not kept: " + error);
        return;
    }
    try {
        for (const auto& j : root.value("pending", json::array())) {
            auto entry = std::make_shared<PendingNotification>();
            entry->Notification = NotificationFromJson(j);
            // Cancelling and replacing find entries by id, so a pending one without an id is not
            // taken in.
            if (!entry->Notification.Id)
                continue;
            entry->Id = *entry->Notification.Id;
            entry->Group = entry->Notification.Group;
            entry->DeliveryTime = entry->Notification.DeliveryTime;
            entry->Reschedule = j.value("reschedule", false);
            _nextId = std::max(_nextId, entry->Id + 1);
            _pending.push_back(std::move(entry));
        }
        for (const auto& j : root.value("displayed", json::array())) {
            auto n = NotificationFromJson(j);
            if (n.Id)
                _nextId = std::max(_nextId, *n.Id + 1);
            _displayed.push_back(std::move(n));
        }
        // The stored counter also covers ids no longer in either list. With pending id 4,
        // displayed id 9 and next_id 7, the counter goes 5, 10 and stays 10; with next_id 12 it
        // becomes 12.
        if (root.contains("next_id") && root["next_id"].is_number_integer())
            _nextId = std::max(_nextId, root["next_id"].get<std::int32_t>());
    } catch (const json::exception& e) {
        Log::Error("Notifications: {} has unexpected entries ({}); they are skipped", _settings.file.string(),
                   e.what());
    }
}

void NotificationManager::Save() const {
    if (_settings.file.empty())
        return;
    json root = {{"next_id", _nextId}, {"pending", json::array()}, {"displayed", json::array()}};
    for (const auto& p : _pending) {
        auto j = ToJson(p->Notification);
        // The flag belongs to the pending entry, not to the notification, so ToJson does not write
        // it and displayed items have none.
        j["reschedule"] = p->Reschedule;
        root["pending"].push_back(std::move(j));
    }
    for (const auto& n : _displayed)
        root["displayed"].push_back(ToJson(n));

    // Atomic replacement: a crash leaves the old or the new lists, never a torn file.
    if (auto error = AtomicFile::Write(_settings.file, root.dump(2)))
        Log::Error("Notifications: cannot write {}: {}", _settings.file.string(), *error);
}

void NotificationHelper::Initialize() {
    _manager.Initialize({{"channel_id", "Default Channel", "Generic notifications", 4}});
}

// Sets no id, so repeated calls queue separate messages instead of replacing the last one.
// Delivery comes at the first check after the 15 seconds have passed, not exactly on time.
std::optional<std::int32_t> NotificationHelper::SendTestMessage() {
    auto notification = _manager.CreateNotification();
    if (!notification)
        return std::nullopt;
    notification->ChannelId = "channel_id";
    notification->Title = "Offline Earnings";
    notification->Body = "You have mined a lot of Bitcoins!\nCome back and claim!";
    notification->SmallIcon = "small_icon";
    notification->LargeIcon = "large_icon";
    notification->DeliveryTime = _manager.Now() + std::chrono::seconds(15);
    return _manager.ScheduleNotification(*notification)->Id;
}

} // namespace idlerig
