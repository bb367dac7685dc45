#pragma once
// Weekly contests ("events"). Each contest is played in a game state of its own, named by its id;
// its score is the this-run BTC (`leaderboard_btc`) of the participants' contest states. With the
// automatic schedule a contest starts at every scheduled start and finishes after its duration;
// the admin command line can also start or finish one at any time. Finishing ranks the
// participants, freezes their scores and gives each place its reward band; a reward is claimed
// once, crediting its gems and handing its warps and boosters to the main game state.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "server/Accounts.h"
#include "server/Boosters.h"
#include "server/Records.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

class Contests {
public:
    Contests(StoreContext context, Accounts& accounts, Boosters& boosters)
        : _context(context), _accounts(accounts), _boosters(boosters) {}

    // Finishes contests whose time is over and starts the scheduled one; cheap when nothing is due.
    void Refresh(Connection& connection);
    // Refresh for a reply that only shows the contest (the user record): once a look found nothing
    // due, the next look comes in the next second of the server's clock, a second later on this
    // machine's, or after this process started or finished a contest, whichever is first. What
    // another process changed shows within a second; whatever decides on a contest calls Refresh.
    void RefreshForReading(Connection& connection);

    std::optional<EventRecord> Current(Connection& connection); // the newest contest, active or finished
    std::optional<EventRecord> Find(Connection& connection, std::int64_t eventId);
    std::vector<EventRecord> List(Connection& connection);
    std::optional<ParticipantRecord> Participant(Connection& connection, std::int64_t eventId,
                                                 std::int64_t userId);
    // "default" is every user's; a contest state belongs to the contest's participants.
    bool CanAccessState(Connection& connection, std::int64_t userId, std::int64_t eventId);

    // 422 contest_not_active when no contest runs. Joining makes the contest's state current.
    void Join(Connection& connection, const UserRecord& user);
    // "default", or the id of a running contest the user has joined.
    void Switch(Connection& connection, const UserRecord& user, std::string_view stateName);
    // 422 when the current contest is not finished, was not joined, or its reward was claimed.
    void Claim(Connection& connection, const UserRecord& user);

    std::vector<LeaderboardRow> EventLeaderboard(Connection& connection, const EventRecord& event);
    std::vector<LeaderboardRow> AllTimeLeaderboard(Connection& connection);

    EventRecord StartNow(Connection& connection, std::optional<std::int64_t> duration);
    std::optional<EventRecord> FinishNow(Connection& connection);

    const RewardBand* RewardFor(std::int64_t place) const;
    std::int64_t NextStart(std::int64_t now) const;

private:
    bool CreationDue(const std::optional<EventRecord>& latest, std::int64_t now) const;
    bool AnyDue(Connection& connection, std::int64_t now);
    void EndAtLocked(Connection& connection, std::int64_t eventId, std::int64_t now); // ends it by now
    void FinishLocked(Connection& connection, std::int64_t eventId);
    std::vector<LeaderboardRow> LiveRanking(Connection& connection, std::int64_t eventId, std::int64_t limit);

    // Whether Refresh may skip its look at the database, and the record of the last look that
    // found nothing due. Every start or finish made here moves `_generation` on, so a look that
    // raced with one is not kept.
    bool NothingDue(std::int64_t now);
    void NoteNothingDue(std::int64_t now, std::uint64_t generation);
    void ContestsChanged();

    StoreContext _context;
    Accounts& _accounts;
    Boosters& _boosters;
    std::mutex _dueMutex;
    std::uint64_t _generation = 0;                     // guarded by _dueMutex
    std::optional<std::int64_t> _nothingDueAt;         // server time of the last empty look
    std::chrono::steady_clock::time_point _lookedAt{}; // and when it was, on this machine
};

} // namespace idlerig::devserver
