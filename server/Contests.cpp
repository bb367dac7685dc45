/*
 * Runs contests from creation through joining, ranking and finishing to the reward claim, over the
 * events, event_participants and states tables. While a contest is active its ranking is computed
 * from the players' states; FinishLocked freezes places, scores and rewards, and Claim and the
 * finished leaderboard read those. The stored status decides what is allowed, and it changes when
 * Refresh, StartNow or FinishNow writes it, not when finished_at passes, so a refresh must come
 * before relying on it. Those writers hold the Contests lock exclusively, while Join and Switch
 * share it.
 */
#include "server/Contests.h"

#include "server/ApiError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace idlerig::devserver {
namespace {

// Stands for "no score": it sorts below the logarithm of any real amount. LiveRanking writes the
// same -1e300 in its SQL.
constexpr double ZeroScore = -1e300;

// The result is stored in event_participants.reward, so these keys must stay in step with
// RewardFromJson, which also has to read rows written earlier.
std::string RewardJson(const RewardBand& band) {
    return nlohmann::json{{"gems", band.gems},
                          {"one_day_time_skip", band.oneDayTimeSkip},
                          {"five_day_time_skip", band.fiveDayTimeSkip},
                          {"five_x_multiplier", band.fiveXMultiplier},
                          {"place_from", band.placeFrom},
                          {"place_to", band.placeTo}}
        .dump();
}

// A NULL column means a place without a reward. A missing key makes at() throw rather than count
// as zero.
std::optional<RewardBand> RewardFromJson(const Statement& row, int column) {
    if (row.IsNull(column))
        return std::nullopt;
    const auto json = nlohmann::json::parse(row.Text(column));
    // Positional: the order follows RewardBand's fields, with the places first, not the order in
    // which RewardJson writes the keys.
    return RewardBand{json.at("place_from").get<int>(),
                      json.at("place_to").get<int>(),
                      json.at("gems").get<int>(),
                      json.at("one_day_time_skip").get<int>(),
                      json.at("five_day_time_skip").get<int>(),
                      json.at("five_x_multiplier").get<int>()};
}

// Floor division for window numbers before the first start.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Needs b > 0. Plain division rounds towards zero, so -1 / 10 would give window 0; here it is
    // -((1 + 9) / 10) = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Both ends of a band are inclusive, and the first match in config order wins if bands overlap.
// The pointer leads into the config; null means that the place earns nothing.
const RewardBand* Contests::RewardFor(std::int64_t place) const {
    for (const auto& band : _context.config.contest.rewards)
        if (place >= band.placeFrom && place <= band.placeTo)
            return &band;
    return nullptr;
}

// Strictly later than now once the schedule has begun: with firstStart 1000 and period 100, both
// 1200 and 1250 give window 2 and so 1300.
std::int64_t Contests::NextStart(std::int64_t now) const {
    const auto& schedule = _context.config.contest;
    if (now < schedule.firstStart)
        return schedule.firstStart;
    return schedule.firstStart + (FloorDiv(now - schedule.firstStart, schedule.period) + 1) * schedule.period;
}

std::optional<EventRecord> Contests::Find(Connection& connection, std::int64_t eventId) {
    auto find = connection.Prepare("SELECT id, started_at, finished_at, status FROM events WHERE id = ?");
    find.Bind(1, eventId);
    if (!find.Step())
        return std::nullopt;
    // The last field comes from the schedule and the clock, not from the row, so it is the same
    // for old and running contests alike.
    return EventRecord{find.Int(0), find.Int(1), find.Int(2), find.Text(3), NextStart(_context.clock.Now())};
}

// The contest with the latest start, running or finished. The higher id breaks a tie, so a contest
// started by hand in the same second as another replaces it here.
std::optional<EventRecord> Contests::Current(Connection& connection) {
    auto find = connection.Prepare(
        "SELECT id, started_at, finished_at, status FROM events ORDER BY started_at DESC, id DESC LIMIT 1");
    if (!find.Step())
        return std::nullopt;
    return EventRecord{find.Int(0), find.Int(1), find.Int(2), find.Text(3), NextStart(_context.clock.Now())};
}

std::vector<EventRecord> Contests::List(Connection& connection) {
    std::vector<EventRecord> events;
    auto list = connection.Prepare("SELECT id, started_at, finished_at, status FROM events ORDER BY id");
    while (list.Step())
        events.push_back(
            {list.Int(0), list.Int(1), list.Int(2), list.Text(3), NextStart(_context.clock.Now())});
    return events;
}

std::optional<ParticipantRecord> Contests::Participant(Connection& connection, std::int64_t eventId,
                                                       std::int64_t userId) {
    auto find = connection.Prepare(
        "SELECT id, place, reward, is_claimed FROM event_participants WHERE event_id = ? AND user_id = ?");
    find.Bind(1, eventId).Bind(2, userId);
    if (!find.Step())
        return std::nullopt;
    return ParticipantRecord{find.Int(0), find.Int(1), RewardFromJson(find, 2), find.Int(3) != 0};
}

// Id 0 is the main state, open to everybody. A contest's state stays accessible to its
// participants after the finish, whereas Switch also demands an active contest.
bool Contests::CanAccessState(Connection& connection, std::int64_t userId, std::int64_t eventId) {
    return eventId == 0 || Participant(connection, eventId, userId).has_value();
}

bool Contests::CreationDue(const std::optional<EventRecord>& latest, std::int64_t now) const {
    const auto& schedule = _context.config.contest;
    if (!schedule.autoSchedule || now < schedule.firstStart)
        return false;
    // Start of the window that holds now: with firstStart 1000, period 100 and now 1250 it is 1000
    // + 2 * 100 = 1200.
    const std::int64_t start =
        schedule.firstStart + FloorDiv(now - schedule.firstStart, schedule.period) * schedule.period;
    if (!latest)
        return true; // a first contest, finished already if the clock is past its end
    // A running contest blocks the next one, and one started at or after this window's start takes
    // the window's place. With duration 60 and start 1200, a finished contest from 1100 makes
    // creation due at 1250 but not at 1270, in the pause before the next window.
    return latest->status == "finished" && latest->startedAt < start && now < start + schedule.duration;
}

// The end is inclusive: a contest with finished_at equal to now is due, matching Refresh, which
// stores a new contest as active only while now < end.
bool Contests::AnyDue(Connection& connection, std::int64_t now) {
    auto due =
        connection.Prepare("SELECT 1 FROM events WHERE status = 'active' AND finished_at <= ? LIMIT 1");
    due.Bind(1, now);
    return due.Step();
}

bool Contests::NothingDue(std::int64_t now) {
    const std::lock_guard lock(_dueMutex);
    // The note holds for the same clock value and for less than a second of real time. The second
    // limit matters when the clock stands still, and it bounds how long changes by other servers
    // go unseen.
    return _nothingDueAt == now && std::chrono::steady_clock::now() - _lookedAt < std::chrono::seconds(1);
}

// Drops the result if contests changed after the caller read the generation, since its queries may
// have seen the state before that change.
void Contests::NoteNothingDue(std::int64_t now, std::uint64_t generation) {
    const std::lock_guard lock(_dueMutex);
    if (generation != _generation)
        return;
    _nothingDueAt = now;
    _lookedAt = std::chrono::steady_clock::now();
}

// Call after the commit: any earlier, another thread could pick up the new generation, still read
// the old rows and note that nothing is due.
void Contests::ContestsChanged() {
    const std::lock_guard lock(_dueMutex);
    ++_generation;
    _nothingDueAt.reset();
}

// The cheap way in for reads: repeated calls within the same second are answered from memory,
// without a query.
void Contests::RefreshForReading(Connection& connection) {
    const std::int64_t now = _context.clock.Now();
    if (NothingDue(now))
        return;
    std::uint64_t generation;
    {
        // Must be read before the queries below, so that a change made while they run is noticed
        // by NoteNothingDue.
        const std::lock_guard lock(_dueMutex);
        generation = _generation;
    }
    if (!AnyDue(connection, now) && !CreationDue(Current(connection), now)) {
        NoteNothingDue(now, generation);
        return;
    }
    Refresh(connection);
}

void Contests::Refresh(Connection& connection) {
    const std::int64_t now = _context.clock.Now();
    // A first look without the lock, so the usual case of nothing to do waits for nobody. The
    // answer may be stale, hence the same questions are asked again under the lock.
    if (!AnyDue(connection, now) && !CreationDue(Current(connection), now))
        return;

    Transaction transaction(connection);
    // Every server notices the same end and the same start; the first one here decides, the others
    // wait and then find nothing left to do.
    transaction.Lock(LockKey::Contests());
    std::vector<std::int64_t> due;
    {
        auto list = connection.Prepare("SELECT id FROM events WHERE status = 'active' AND finished_at <= ?");
        list.Bind(1, now);
        while (list.Step())
            due.push_back(list.Int(0));
    }
    for (const auto id : due)
        FinishLocked(connection, id);
    // Asked after the finishing above, so a contest that has just ended can be followed by the
    // next one in the same transaction.
    if (CreationDue(Current(connection), now)) {
        const auto& schedule = _context.config.contest;
        const std::int64_t start =
            schedule.firstStart + FloorDiv(now - schedule.firstStart, schedule.period) * schedule.period;
        const std::int64_t end = start + schedule.duration;
        auto insert =
            connection.Prepare("INSERT INTO events (started_at, finished_at, status) VALUES (?, ?, ?)");
        // A first contest may be created when its window is already over; it is then stored as
        // finished and nobody can join it.
        insert.Bind(1, start).Bind(2, end).Bind(3, now < end ? "active" : "finished").Run();
    }
    transaction.Commit();
    ContestsChanged();
}

// Ranks by the score in each player's state for this contest. Players without a state or score
// come last instead of dropping out, and ties go to the earlier joiner, then the lower id. Banned
// players are left out, so the places close up over them.
std::vector<LeaderboardRow> Contests::LiveRanking(Connection& connection, std::int64_t eventId,
                                                  std::int64_t limit) {
    std::vector<LeaderboardRow> rows;
    auto list = connection.Prepare(
        "SELECT p.user_id, u.username, COALESCE(s.leaderboard_btc_coof, 0), "
        "COALESCE(s.leaderboard_btc_magnitude, 0) "
        "FROM event_participants p JOIN users u ON u.id = p.user_id "
        "LEFT JOIN states s ON s.user_id = p.user_id AND s.state_name = ?1 "
        "WHERE p.event_id = ?2 AND u.banned = 0 "
        "ORDER BY COALESCE(s.leaderboard_score, -1e300) DESC, p.joined_at, p.user_id LIMIT ?3");
    list.Bind(1, StateNameOf(eventId)).Bind(2, eventId).Bind(3, limit);
    while (list.Step()) {
        LeaderboardRow row;
        row.place = static_cast<std::int64_t>(rows.size()) + 1;
        row.userId = list.Int(0);
        row.username = list.Text(1);
        row.btcCoof = list.Real(2);
        row.btcMagnitude = list.Int(3);
        if (const auto* band = RewardFor(row.place))
            row.reward = *band;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Can only bring the end forward: with now 400, an end of 500 becomes 400 and an end of 300 stays.
void Contests::EndAtLocked(Connection& connection, std::int64_t eventId, std::int64_t now) {
    auto end = connection.Prepare("UPDATE events SET finished_at = CASE WHEN finished_at > ?1 THEN ?1 ELSE "
                                  "finished_at END WHERE id = ?2");
    end.Bind(1, now).Bind(2, eventId).Run();
}

// The caller holds the exclusive Contests lock inside a transaction, so nobody joins between the
// ranking and the stored places. Banned players are missing from the ranking, so their rows are
// not updated.
void Contests::FinishLocked(Connection& connection, std::int64_t eventId) {
    auto finish = connection.Prepare("UPDATE events SET status = 'finished' WHERE id = ?");
    finish.Bind(1, eventId).Run();
    // No limit here: players below the visible leaderboard need a place too. The whole ranking is
    // read before the first row is updated.
    for (const auto& row : LiveRanking(connection, eventId, std::numeric_limits<std::int64_t>::max())) {
        auto rank = connection.Prepare(
            "UPDATE event_participants SET place = ?, score_coof = ?, score_magnitude = ?, reward = ? "
            "WHERE event_id = ? AND user_id = ?");
        rank.Bind(1, row.place).Bind(2, row.btcCoof).Bind(3, row.btcMagnitude);
        // The band is stored as it is now, so a later change to the configured rewards does not
        // alter what Claim pays.
        if (row.reward)
            rank.Bind(4, RewardJson(*row.reward));
        else
            rank.BindNull(4);
        rank.Bind(5, eventId).Bind(6, row.userId).Run();
    }
}

void Contests::Join(Connection& connection, const UserRecord& user) {
    Transaction transaction(connection);
    // No contest finishes while it is being joined (a joined player always gets a place).
    transaction.Lock(LockKey::Contests(), LockMode::Shared);
    // Contests first, then the user, as in Switch; taking them in opposite orders could deadlock.
    transaction.Lock(LockKey::User(user.id));
    const auto event = Current(connection);
    if (!event || event->status != "active")
        throw ApiError::Refused("contest_not_active", "no contest is running");
    // Joining again keeps the first joined_at, which breaks ties in the ranking, and still moves
    // the player into the contest's state.
    auto join =
        connection.Prepare("INSERT INTO event_participants (event_id, user_id, joined_at) VALUES (?, ?, "
                           "?) ON CONFLICT (event_id, user_id) DO NOTHING");
    join.Bind(1, event->id).Bind(2, user.id).Bind(3, _context.clock.Now()).Run();
    _accounts.SetCurrentStateLocked(connection, user.id, StateNameOf(event->id));
    transaction.Commit();
}

void Contests::Switch(Connection& connection, const UserRecord& user, std::string_view stateName) {
    const auto eventId = ParseStateName(stateName);
    if (!eventId)
        throw ApiError::NotFound("no game state named like that");
    Transaction transaction(connection);
    transaction.Lock(LockKey::Contests(), LockMode::Shared);
    transaction.Lock(LockKey::User(user.id));
    // 0 is the main state, to which a player can return at any time, so the contest checks are
    // skipped.
    if (*eventId != 0) {
        const auto event = Find(connection, *eventId);
        if (!event)
            throw ApiError::NotFound("no contest " + std::to_string(*eventId));
        if (!Participant(connection, *eventId, user.id))
            throw ApiError::Refused("not_joined", "the contest has not been joined");
        if (event->status != "active")
            throw ApiError::Refused("contest_finished", "the contest is finished");
    }
    _accounts.SetCurrentStateLocked(connection, user.id, StateNameOf(*eventId));
    transaction.Commit();
}

// Pays the frozen reward of the latest contest. Once a newer contest is stored, Current returns
// that one and the older reward can no longer be claimed here.
void Contests::Claim(Connection& connection, const UserRecord& user) {
    Transaction transaction(connection);
    const auto event = Current(connection);
    if (!event || event->status != "finished")
        throw ApiError::Refused("contest_not_finished", "the current contest is not finished");
    const auto participant = Participant(connection, event->id, user.id);
    if (!participant)
        throw ApiError::Refused("not_joined", "the contest was not joined");
    if (participant->place == 0)
        throw ApiError::Refused("no_result", "no place in this contest");
    auto claim =
        connection.Prepare("UPDATE event_participants SET is_claimed = 1 WHERE id = ? AND is_claimed = 0");
    claim.Bind(1, participant->id).Run();
    // The condition on is_claimed makes the update itself decide: of two claims at once, one
    // changes the row and the other changes none and is refused before anything is granted.
    if (connection.Changes() != 1)
        throw ApiError::Refused("already_claimed", "the reward has been claimed");
    // A place outside the reward bands is still marked as claimed, with nothing granted.
    if (participant->reward) {
        const auto& reward = *participant->reward;
        const auto& items = _context.config.contest;
        // Boosters go to the main state, even if the player is still in the contest's state.
        const std::string main(DefaultStateName);
        _accounts.AddPointsLocked(connection, user.id, reward.gems);
        _boosters.GrantKeptLocked(connection, user.id, main,
                                  *_context.config.FindKind(items.oneDayTimeSkipKind), reward.oneDayTimeSkip);
        _boosters.GrantKeptLocked(connection, user.id, main,
                                  *_context.config.FindKind(items.fiveDayTimeSkipKind),
                                  reward.fiveDayTimeSkip);
        _boosters.GrantKeptLocked(connection, user.id, main,
                                  *_context.config.FindKind(items.fiveXMultiplierKind),
                                  reward.fiveXMultiplier);
    }
    transaction.Commit();
}

// Live ranking while active, stored places afterwards. The stored list does not filter on bans, so
// a player banned after the finish keeps the place shown.
std::vector<LeaderboardRow> Contests::EventLeaderboard(Connection& connection, const EventRecord& event) {
    const std::int64_t limit = _context.config.contest.leaderboardSize;
    if (event.status == "active")
        return LiveRanking(connection, event.id, limit);
    std::vector<LeaderboardRow> rows;
    // The columns follow the field order of LeaderboardRow, which is filled by position below; the
    // name comes before the user id here, unlike in LiveRanking.
    auto list =
        connection.Prepare("SELECT p.place, u.username, p.user_id, p.score_coof, p.score_magnitude, p.reward "
                           "FROM event_participants p JOIN users u ON u.id = p.user_id "
                           "WHERE p.event_id = ? AND p.place > 0 ORDER BY p.place LIMIT ?");
    list.Bind(1, event.id).Bind(2, limit);
    while (list.Step())
        rows.push_back(
            {list.Int(0), list.Text(1), list.Int(2), list.Real(3), list.Int(4), RewardFromJson(list, 5)});
    return rows;
}

// Adds up each unbanned player's scores over all contests joined, working with logarithms. Rewards
// stay unset in these rows.
std::vector<LeaderboardRow> Contests::AllTimeLeaderboard(Connection& connection) {
    struct Total {
        std::string username;
        double log = ZeroScore;
    };
    std::map<std::int64_t, Total> totals;
    // The CAST must give the same name as StateNameOf, or the scores of running contests would be
    // read as zero.
    auto list = connection.Prepare(
        "SELECT p.user_id, u.username, e.status, p.score_coof, p.score_magnitude, "
        "COALESCE(s.leaderboard_btc_coof, 0), COALESCE(s.leaderboard_btc_magnitude, 0) "
        "FROM event_participants p JOIN events e ON e.id = p.event_id JOIN users u ON u.id = p.user_id "
        "LEFT JOIN states s ON s.user_id = p.user_id AND s.state_name = CAST(p.event_id AS TEXT) "
        "WHERE u.banned = 0");
    while (list.Step()) {
        const bool finished = list.Text(2) == "finished";
        // Finished contests count with the frozen score, others with the current one from the
        // player's state.
        const double score =
            finished ? AmountLog(list.Real(3), list.Int(4)) : AmountLog(list.Real(5), list.Int(6));
        // The entry is made before the zero test, so a participant without any score is still
        // listed, at the end.
        auto& total = totals[list.Int(0)];
        total.username = list.Text(1);
        if (score <= ZeroScore / 2)
            continue;
        // Sum in the logarithm: log10(10^a + 10^b) without overflowing for huge amounts.
        const double high = std::max(total.log, score), low = std::min(total.log, score);
        // Logarithms 3 and 2 (1000 and 100) give 3 + log10(1 + 0.1) = 3.041, which is 1100. The
        // first real score is taken as it is.
        total.log = low <= ZeroScore / 2 ? high : high + std::log10(1.0 + std::pow(10.0, low - high));
    }
    std::vector<std::pair<std::int64_t, Total>> ranked(totals.begin(), totals.end());
    // The map yields ascending user ids and the sort is stable, so equal totals rank the lower id
    // first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second.log > b.second.log; });
    // A negative size would become a huge unsigned limit; clamped, it gives an empty list.
    const auto limit = static_cast<std::size_t>(std::max(0, _context.config.contest.leaderboardSize));
    if (ranked.size() > limit)
        ranked.resize(limit);
    std::vector<LeaderboardRow> rows;
    for (const auto& [userId, total] : ranked) {
        LeaderboardRow row;
        row.place = static_cast<std::int64_t>(rows.size()) + 1;
        row.userId = userId;
        row.username = total.username;
        AmountFromLog(total.log, row.btcCoof, row.btcMagnitude);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces whatever is running: active contests end now, with places and rewards, and the new one
// starts in the same transaction. Its start is no earlier than that of the current schedule
// window, so CreationDue adds no further contest for that window.
EventRecord Contests::StartNow(Connection& connection, std::optional<std::int64_t> duration) {
    const std::int64_t now = _context.clock.Now();
    const std::int64_t length = duration.value_or(_context.config.contest.duration);
    if (length <= 0)
        throw ApiError::Invalid("a contest must last at least a second");
    Transaction transaction(connection);
    transaction.Lock(LockKey::Contests());
    std::vector<std::int64_t> running;
    {
        // Collects the ids first, so the query is closed before FinishLocked updates the same
        // table.
        auto list = connection.Prepare("SELECT id FROM events WHERE status = 'active'");
        while (list.Step())
            running.push_back(list.Int(0));
    }
    for (const auto id : running) {
        EndAtLocked(connection, id, now);
        FinishLocked(connection, id);
    }
    std::int64_t id = 0;
    {
        auto insert = connection.Prepare(
            "INSERT INTO events (started_at, finished_at, status) VALUES (?, ?, 'active') RETURNING id");
        insert.Bind(1, now).Bind(2, now + length);
        if (!insert.Step())
            throw std::runtime_error("a new contest was not stored");
        id = insert.Int(0);
    }
    transaction.Commit();
    ContestsChanged();
    return *Find(connection, id);
}

// Ends the current contest early; without an active one it changes nothing and returns nullopt. A
// scheduled contest ended like this is not created again in its window, since its start equals the
// window's.
std::optional<EventRecord> Contests::FinishNow(Connection& connection) {
    const std::int64_t now = _context.clock.Now();
    Transaction transaction(connection);
    transaction.Lock(LockKey::Contests());
    const auto event = Current(connection);
    if (!event || event->status != "active")
        return std::nullopt;
    EndAtLocked(connection, event->id, now);
    FinishLocked(connection, event->id);
    transaction.Commit();
    ContestsChanged();
    // Read again because the earlier record still has the old end and status.
    return Find(connection, event->id);
}

} // namespace idlerig::devserver
