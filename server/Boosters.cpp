/*
 * Stores each owned item as a row whose start_time and cooldown tell its condition: both are 0
 * while it is kept, and afterwards they hold the start and the moment the cooldown ends. Buy,
 * GrantForAd and GrantKeptLocked all create rows through InsertLocked, and Use starts a kept one.
 * Buy, Use and GrantForAd take the user's lock first and then load the user again, so their checks
 * and writes see one consistent state.
 */
#include "server/Boosters.h"

#include "server/ApiError.h"

#include <stdexcept>

namespace idlerig::devserver {
namespace {

// ReadBooster reads these columns by position, so both must change together: coof is column 5 and
// cooldown column 8. As a macro the list joins the neighbouring string literals.
#define BOOSTER_COLUMNS                                                                                      \
    "id, catalogue_id, booster_type, title, description, coof, duration, start_time, cooldown, viewing_ads"

OwnedBooster ReadBooster(const Statement& row) {
    OwnedBooster item;
    item.id = row.Int(0);
    // Items without a catalogue offer have NULL here and become 0, matching the COALESCE in the
    // query in Use.
    item.catalogueId = row.IsNull(1) ? 0 : row.Int(1);
    item.boosterType = row.Text(2);
    item.title = row.Text(3);
    item.description = row.Text(4);
    item.coof = row.Int(5);
    item.duration = row.Int(6);
    item.startTime = row.Int(7);
    item.cooldown = row.Int(8);
    item.viewingAds = row.Int(9) != 0;
    return item;
}

} // namespace

// Leaves out items that are spent. A multiplier with duration 600 and cooldown 300 started at 1000
// has its cooldown end at 1300, yet stays listed by the last condition until 1600. Other types
// stay listed only until their cooldown ends.
std::vector<OwnedBooster> Boosters::Owned(Connection& connection, std::int64_t userId,
                                          const std::string& stateName) {
    std::vector<OwnedBooster> items;
    auto list = connection.Prepare("SELECT " BOOSTER_COLUMNS
                                   " FROM owned_boosters WHERE user_id = ?1 AND state_name = ?2 AND "
                                   "(start_time = 0 OR cooldown > ?3 OR (booster_type = 'multiplier' AND "
                                   "start_time + duration > ?3)) ORDER BY id");
    list.Bind(1, userId).Bind(2, stateName).Bind(3, _context.clock.Now());
    while (list.Step())
        items.push_back(ReadBooster(list));
    return items;
}

// Does not check whose item it is; a caller that gets the id from a request must check the owner
// first, as Use does.
OwnedBooster Boosters::LoadItem(Connection& connection, std::int64_t itemId) {
    auto find = connection.Prepare("SELECT " BOOSTER_COLUMNS " FROM owned_boosters WHERE id = ?");
    find.Bind(1, itemId);
    if (!find.Step())
        throw ApiError::NotFound("no booster " + std::to_string(itemId));
    return ReadBooster(find);
}

// Copies the offer's texts, coof, duration and cooldown length into the row, so later changes to
// the catalogue do not alter items already owned. Needs the caller's open transaction.
OwnedBooster Boosters::InsertLocked(Connection& connection, std::int64_t userId, const std::string& stateName,
                                    const BoosterKind& kind, bool startNow, bool viewingAds) {
    const std::int64_t now = _context.clock.Now();
    auto insert =
        connection.Prepare("INSERT INTO owned_boosters (user_id, state_name, catalogue_id, booster_type, "
                           "title, description, coof, "
                           "duration, cooldown_length, start_time, cooldown, viewing_ads, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert.Bind(1, userId).Bind(2, stateName);
    if (kind.id > 0)
        insert.Bind(3, kind.id);
    else
        insert.BindNull(3);
    insert.Bind(4, kind.boosterType).Bind(5, kind.title).Bind(6, kind.description).Bind(7, kind.coof);
    insert.Bind(8, kind.duration).Bind(9, kind.cooldown);
    // With now at 5000 and a cooldown of 300, an item started at once gets 5000 and 5300; a kept
    // one gets 0 and 0.
    insert.Bind(10, startNow ? now : 0).Bind(11, startNow ? now + kind.cooldown : 0);
    insert.Bind(12, viewingAds ? 1 : 0).Bind(13, now);
    if (!insert.Step())
        throw std::runtime_error("an owned booster was not stored");
    return LoadItem(connection, insert.Int(0));
}

OwnedBooster Boosters::Buy(Connection& connection, const UserRecord& user, std::int64_t catalogueId) {
    // The range is checked before the cast to int, because an id such as 4294967297 could
    // otherwise be narrowed to 1 and buy the wrong offer.
    const BoosterKind* kind = catalogueId > 0 && catalogueId <= INT32_MAX
                                  ? _context.config.FindKind(static_cast<int>(catalogueId))
                                  : nullptr;
    if (!kind)
        throw ApiError::NotFound("no booster or warp " + std::to_string(catalogueId) + " in the market");
    Transaction transaction(connection);
    transaction.Lock(LockKey::User(user.id));
    // A refusal throws before the commit, and an insert that fails after this also undoes the
    // payment.
    if (!_accounts.SpendPointsLocked(connection, user.id, kind->points))
        throw ApiError::Refused("not_enough_gems", "not enough gems");
    // The game state comes from this fresh load and not from the passed user, whose copy may
    // predate the lock.
    const auto current = _accounts.Load(connection, user.id);
    auto item = InsertLocked(connection, user.id, current.currentStateName, *kind, false, false);
    transaction.Commit();
    return item;
}

OwnedBooster Boosters::Use(Connection& connection, const UserRecord& user, std::int64_t itemId) {
    const std::int64_t now = _context.clock.Now();
    Transaction transaction(connection);
    // Two items of one kind used at once: the second sees the first running.
    transaction.Lock(LockKey::User(user.id));
    const auto current = _accounts.Load(connection, user.id);
    std::int64_t cooldownLength = 0;
    {
        auto owner = connection.Prepare(
            "SELECT user_id, state_name, cooldown_length FROM owned_boosters WHERE id = ?");
        owner.Bind(1, itemId);
        // A missing item, another user's item and an item of another game state all give the same
        // 404.
        if (!owner.Step() || owner.Int(0) != user.id || owner.Text(1) != current.currentStateName)
            throw ApiError::NotFound("no booster " + std::to_string(itemId) + " in the current game state");
        cooldownLength = owner.Int(2);
    }
    OwnedBooster item = LoadItem(connection, itemId);
    // start_time is never set back to 0 here, so an item can be used once, even after its cooldown
    // has passed.
    if (item.startTime != 0)
        throw ApiError::Refused("already_used", "this booster has been used");

    // Another item of the same kind (the same offer, or the same ad kind) still running or cooling down.
    auto busy = connection.Prepare(
        "SELECT 1 FROM owned_boosters WHERE user_id = ?1 AND state_name = ?2 AND booster_type = ?3 AND "
        "COALESCE(catalogue_id, 0) = ?4 AND viewing_ads = ?5 AND start_time > 0 AND "
        "(cooldown > ?6 OR (booster_type = 'multiplier' AND start_time + duration > ?6)) LIMIT 1");
    busy.Bind(1, user.id).Bind(2, current.currentStateName).Bind(3, item.boosterType);
    busy.Bind(4, item.catalogueId).Bind(5, item.viewingAds ? 1 : 0).Bind(6, now);
    // The item being used cannot match itself, since its start_time is still 0 and the query asks
    // for more than 0.
    if (busy.Step())
        throw ApiError::Refused("cooldown", "a booster of this kind is still running or cooling down");

    auto start = connection.Prepare("UPDATE owned_boosters SET start_time = ?, cooldown = ? WHERE id = ?");
    // Uses the length stored with the item: started at 1000 with length 300, its cooldown column
    // becomes 1300.
    start.Bind(1, now).Bind(2, now + cooldownLength).Bind(3, itemId).Run();
    item = LoadItem(connection, itemId);
    transaction.Commit();
    return item;
}

OwnedBooster Boosters::GrantForAd(Connection& connection, const UserRecord& user,
                                  std::string_view boosterType) {
    // Only the two ad kinds of the configuration can be granted, and no gems are involved.
    const BoosterKind* kind = boosterType == "multiplier" ? &_context.config.adMultiplier
                              : boosterType == "timeskip" ? &_context.config.adTimeskip
                                                          : nullptr;
    if (!kind)
        throw ApiError::Invalid("field \"booster_type\" must be multiplier or timeskip");
    const std::int64_t now = _context.clock.Now();
    Transaction transaction(connection);
    transaction.Lock(LockKey::User(user.id));
    const auto current = _accounts.Load(connection, user.id);
    auto busy = connection.Prepare(
        "SELECT 1 FROM owned_boosters WHERE user_id = ?1 AND state_name = ?2 AND booster_type = ?3 AND "
        "viewing_ads = 1 AND (cooldown > ?4 OR (booster_type = 'multiplier' AND start_time + duration > ?4)) "
        "LIMIT 1");
    // Both ends count, whichever is later: an ad multiplier started at 1000 with duration 600 and
    // cooldown 60 blocks the next one until 1600. Catalogue items do not block it, as only rows
    // with viewing_ads = 1 are searched.
    busy.Bind(1, user.id).Bind(2, current.currentStateName).Bind(3, kind->boosterType).Bind(4, now);
    if (busy.Step())
        throw ApiError::Refused("cooldown", "the ad reward is cooling down");
    // Inserted under the same lock as the check, so a second simultaneous request finds this row
    // and is refused.
    auto item = InsertLocked(connection, user.id, current.currentStateName, *kind, true, true);
    transaction.Commit();
    return item;
}

// Adds one row per item, so each can be used separately; a count of zero or less adds nothing. The
// items go to the given state, which need not be the user's current one.
void Boosters::GrantKeptLocked(Connection& connection, std::int64_t userId, const std::string& stateName,
                               const BoosterKind& kind, int count) {
    for (int i = 0; i < count; ++i)
        InsertLocked(connection, userId, stateName, kind, false, false);
}

} // namespace idlerig::devserver
