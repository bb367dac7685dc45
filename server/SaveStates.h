#pragma once
// The saved game states: one record per user and game state ("default" or a contest id), replaced
// as a whole by every upload, with `file_updated_time` set to the server's time of the upload. A
// state that was never uploaded reads as a fresh record (no balances, the first mining line owned
// with one rig), so a new player or a new contest starts from the beginning.

#include <cstdint>
#include <string>

#include "server/Form.h"
#include "server/Records.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

class SaveStates {
public:
    explicit SaveStates(StoreContext context) : _context(context) {}

    // The upload form: the eleven `state[...]` scalars and the repeated `state[miners][][...]` groups,
    // one per line in the game's order; a line not bought yet comes as a blank group (empty
    // miner_type) and keeps its place. Throws ApiError for a missing, malformed or out-of-range field
    // (negative amounts, magnitudes or counts past any game, a period started more than a day past
    // `now`, a negative event id) and for a state without the first mining line.
    static StateRecord FromForm(const Form& form, std::int64_t now);
    static StateRecord Fresh(std::int64_t eventId);

    StateRecord Load(Connection& connection, std::int64_t userId, const std::string& stateName);
    // Stores the record (its event id must name this state) and returns it with its new update time.
    StateRecord Save(Connection& connection, std::int64_t userId, const std::string& stateName,
                     StateRecord record);
    // Save() of a player's upload: a contest state's score (leaderboard_btc) that grew faster than
    // the fastest possible play of the state since its last upload (or since joining) is refused
    // with 422 invalid_field.
    StateRecord SaveUpload(Connection& connection, std::int64_t userId, const std::string& stateName,
                           StateRecord record);

private:
    StateRecord Store(Connection& connection, std::int64_t userId, const std::string& stateName,
                      StateRecord record, bool upload);
    // A contest score may grow between two uploads by at most what the state's rigs and boosters can
    // mine in the time between (ScoreBound); 422 invalid_field beyond.
    void CheckScoreGrowth(Connection& connection, std::int64_t userId, const std::string& stateName,
                          const StateRecord& record);
    StoreContext _context;
};

} // namespace idlerig::devserver
