#pragma once
// Weekly contests ("events"). Each contest is played in a game state of its own, named by its id;
// its score is the this-run BTC (`leaderboard_btc`) of the participants' contest states. With the
// automatic schedule a contest starts at every scheduled start and finishes after its duration;
// the admin command line can also start or finish one at any time. Finishing ranks the
// participants, freezes their scores and gives each place its reward band; a reward is claimed
// once, crediting its gems and handing its warps and boosters to the main game state.

#include <cstdint>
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

    StoreContext _context;
    Accounts& _accounts;
    Boosters& _boosters;
};

} // namespace idlerig::devserver
