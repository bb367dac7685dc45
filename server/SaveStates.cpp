#include "server/SaveStates.h"

#include "server/ApiError.h"
#include "server/ScoreBound.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <utility>

namespace idlerig::devserver {
namespace {

constexpr std::array<std::string_view, 10> MinerTypes = {
    "Junkcoin", "NEM", "Komodo", "Neo", "Litecoin", "Monero", "Dash", "Ethereum", "Bitcoin_Cash", "Bitcoin"};
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// Every amount is a count of something (BTC, USD, investors): never below zero. A coefficient is
// below 1000 in normal form; narrowing to a 32-bit float may round it up to 1000.
constexpr double CoofLimit = 1000.0;
// Bounds that a real game stays inside, so arithmetic on what it reads back cannot overflow: a
// magnitude counts powers of 1000, and the game holds every amount within 1000^±1000 (where the
// number names end; a loaded value beyond is brought back to it), so nothing past that is a game's
// value; rigs and upgrade levels grow against exponential prices.
constexpr std::int64_t MagnitudeLimit = 1000;
constexpr std::int64_t CountLimit = 100'000'000;
// A running period started at the game's clock, which may run a little ahead of the server's.
constexpr std::int64_t StartedAtLead = 86400;
// Added to the time between two uploads of a contest state: the game's clock, a request in flight.
constexpr std::int64_t ScoreSlackSeconds = 300;

struct AmountField {
    const char* coofKey;
    const char* magnitudeKey;
    double StateRecord::*coof;
    std::int64_t StateRecord::*magnitude;
};

constexpr std::array<AmountField, 5> Amounts = {{
    {"state[btc_coof]", "state[btc_magnitude]", &StateRecord::btcCoof, &StateRecord::btcMagnitude},
    {"state[usd_coof]", "state[usd_magnitude]", &StateRecord::usdCoof, &StateRecord::usdMagnitude},
    {"state[lifetime_btc_coof]", "state[lifetime_btc_magnitude]", &StateRecord::lifetimeBtcCoof,
     &StateRecord::lifetimeBtcMagnitude},
    {"state[leaderboard_btc_coof]", "state[leaderboard_btc_magnitude]", &StateRecord::leaderboardBtcCoof,
     &StateRecord::leaderboardBtcMagnitude},
    {"state[investors_coof]", "state[investors_magnitude]", &StateRecord::investorsCoof,
     &StateRecord::investorsMagnitude},
}};

constexpr std::string_view MinerPrefix = "state[miners][][";

// The stored list of miners, written directly: every value is a number, a boolean or a miner type
// name checked against the fixed list (or empty), so nothing needs escaping.
std::string MinersJson(const std::vector<MinerRecord>& miners) {
    std::string text = "[";
    for (const auto& miner : miners) {
        if (text.size() > 1)
            text += ',';
        text += R"({"miner_type":")" + miner.minerType + R"(","is_active":)" +
                (miner.isActive ? "true" : "false") + R"(,"rig_count":)" + std::to_string(miner.rigCount) +
                R"(,"level":)" + std::to_string(miner.level) + R"(,"is_auto":)" +
                (miner.isAuto ? "true" : "false") + R"(,"started_at":)" + std::to_string(miner.startedAt) +
                R"(,"position":)" + std::to_string(miner.position) + "}";
    }
    return text + "]";
}

std::vector<MinerRecord> MinersFromJson(const std::string& text) {
    std::vector<MinerRecord> miners;
    for (const auto& item : nlohmann::json::parse(text)) {
        MinerRecord miner;
        miner.minerType = item.at("miner_type").get<std::string>();
        miner.isActive = item.at("is_active").get<bool>();
        miner.rigCount = item.at("rig_count").get<std::int64_t>();
        miner.level = item.at("level").get<std::int64_t>();
        miner.isAuto = item.at("is_auto").get<bool>();
        miner.startedAt = item.at("started_at").get<std::int64_t>();
        miner.position = item.at("position").get<std::int64_t>();
        miners.push_back(std::move(miner));
    }
    return miners;
}

} // namespace

StateRecord SaveStates::FromForm(const Form& form, std::int64_t now) {
    StateRecord record;
    for (const auto& amount : Amounts) {
        record.*amount.coof = form.Float(amount.coofKey, 0.0, CoofLimit);
        record.*amount.magnitude = form.Int(amount.magnitudeKey, -MagnitudeLimit, MagnitudeLimit);
    }
    record.eventId = form.Int("state[event_id]", 0, Int32Max);

    // The i-th value of every miner key belongs to the i-th line; each key must come equally often.
    const auto types = form.All("state[miners][][miner_type]");
    const auto active = form.All("state[miners][][is_active]");
    const auto rigs = form.All("state[miners][][rig_count]");
    const auto levels = form.All("state[miners][][level]");
    const auto autos = form.All("state[miners][][is_auto]");
    const auto started = form.All("state[miners][][started_at]");
    const auto positions = form.All("state[miners][][position]");
    const std::size_t count = types.size();
    for (const auto* list : {&active, &rigs, &levels, &autos, &started, &positions})
        if (list->size() != count)
            throw ApiError::Invalid("every miner needs all seven state[miners][] fields");
    for (const auto& [key, value] : form.Fields())
        if (key.starts_with(MinerPrefix) && key != "state[miners][][miner_type]" &&
            key != "state[miners][][is_active]" && key != "state[miners][][rig_count]" &&
            key != "state[miners][][level]" && key != "state[miners][][is_auto]" &&
            key != "state[miners][][started_at]" && key != "state[miners][][position]")
            throw ApiError::Invalid("unknown miner field \"" + key + "\"");
    if (count > MinerTypes.size())
        throw ApiError::Invalid("more miners than mining lines");

    std::set<std::string> seen;
    for (std::size_t i = 0; i < count; ++i) {
        MinerRecord miner;
        miner.minerType = *types[i];
        const bool blank = miner.minerType.empty();
        if (!blank && std::find(MinerTypes.begin(), MinerTypes.end(), miner.minerType) == MinerTypes.end())
            throw ApiError::Invalid("unknown miner_type \"" +
                                    (Form::IsCleanText(miner.minerType) ? miner.minerType : "?") + "\"");
        if (!blank && !seen.insert(miner.minerType).second)
            throw ApiError::Invalid("miner_type " + miner.minerType + " sent twice");
        miner.isActive = Form::CheckBool("state[miners][][is_active]", *active[i]);
        miner.rigCount = Form::CheckInt("state[miners][][rig_count]", *rigs[i], 0, CountLimit);
        miner.level = Form::CheckInt("state[miners][][level]", *levels[i], 0, CountLimit);
        miner.isAuto = Form::CheckBool("state[miners][][is_auto]", *autos[i]);
        miner.startedAt = Form::CheckInt("state[miners][][started_at]", *started[i], 0, now + StartedAtLead);
        miner.position = Form::CheckInt("state[miners][][position]", *positions[i], 0,
                                        static_cast<std::int64_t>(MinerTypes.size()) - 1);
        // The game keeps a blank record (no miner_type) in the place of every line not bought yet;
        // it is stored in its place so the list reads back as it was sent. A blank record that
        // claims a bought line or rigs belongs to no line and is refused.
        if (blank && (miner.isActive || miner.rigCount != 0))
            throw ApiError::Invalid("a miner without miner_type must not be active or have rigs");
        record.miners.push_back(std::move(miner));
    }
    // The game refuses to load a record without its first line ("wrong player state"): storing one
    // would lock the player out of their own game.
    if (!seen.contains(std::string(MinerTypes.front())))
        throw ApiError::Invalid("the state has no " + std::string(MinerTypes.front()) + " miner");
    return record;
}

StateRecord SaveStates::Fresh(std::int64_t eventId) {
    StateRecord record;
    record.eventId = eventId;
    MinerRecord first;
    first.minerType = std::string(MinerTypes.front());
    first.isActive = true;
    first.rigCount = 1;
    record.miners.push_back(first);
    return record;
}

void SaveStates::CheckScoreGrowth(Connection& connection, std::int64_t userId, const std::string& stateName,
                                  const StateRecord& record) {
    const double score = AmountLog(record.leaderboardBtcCoof, record.leaderboardBtcMagnitude);
    if (_context.config.mining.lines.empty() || score <= ZeroLog / 2)
        return;
    // Since the last upload of the state, or since joining for the first one.
    double previous = ZeroLog;
    std::int64_t since = record.fileUpdatedTime;
    auto last = connection.Prepare(
        "SELECT leaderboard_score, file_updated_time FROM states WHERE user_id = ? AND state_name = ?");
    last.Bind(1, userId).Bind(2, stateName);
    if (last.Step()) {
        previous = last.Real(0);
        since = last.Int(1);
    } else {
        auto joined =
            connection.Prepare("SELECT joined_at FROM event_participants WHERE event_id = ? AND user_id = ?");
        joined.Bind(1, record.eventId).Bind(2, userId);
        if (joined.Step())
            since = joined.Int(0);
    }
    if (score <= previous)
        return;
    // Time warps used meanwhile mine their hours at once.
    auto warps = connection.Prepare(
        "SELECT COALESCE(SUM(duration), 0) FROM owned_boosters WHERE user_id = ? AND state_name = ? AND "
        "booster_type = 'timeskip' AND start_time >= ?");
    warps.Bind(1, userId).Bind(2, stateName).Bind(3, since);
    const std::int64_t warped = warps.Step() ? warps.Int(0) : 0;
    const double seconds = static_cast<double>(std::max<std::int64_t>(0, record.fileUpdatedTime - since) +
                                               warped + ScoreSlackSeconds);
    if (score > LogSum(previous, MaxMinedLog(_context.config, record, seconds)) + 1e-9)
        throw ApiError::Invalid(
            "state[leaderboard_btc] grew by more than the state's rigs and boosters can mine "
            "in the time since its last upload");
}

StateRecord SaveStates::Load(Connection& connection, std::int64_t userId, const std::string& stateName) {
    auto find = connection.Prepare(
        "SELECT btc_coof, btc_magnitude, usd_coof, usd_magnitude, investors_coof, investors_magnitude, "
        "lifetime_btc_coof, lifetime_btc_magnitude, leaderboard_btc_coof, leaderboard_btc_magnitude, "
        "event_id, "
        "file_updated_time, miners FROM states WHERE user_id = ? AND state_name = ?");
    find.Bind(1, userId).Bind(2, stateName);
    if (!find.Step())
        return Fresh(ParseStateName(stateName).value_or(0));
    StateRecord record;
    record.btcCoof = find.Real(0);
    record.btcMagnitude = find.Int(1);
    record.usdCoof = find.Real(2);
    record.usdMagnitude = find.Int(3);
    record.investorsCoof = find.Real(4);
    record.investorsMagnitude = find.Int(5);
    record.lifetimeBtcCoof = find.Real(6);
    record.lifetimeBtcMagnitude = find.Int(7);
    record.leaderboardBtcCoof = find.Real(8);
    record.leaderboardBtcMagnitude = find.Int(9);
    record.eventId = find.Int(10);
    record.fileUpdatedTime = find.Int(11);
    record.miners = MinersFromJson(find.Text(12));
    return record;
}

StateRecord SaveStates::Save(Connection& connection, std::int64_t userId, const std::string& stateName,
                             StateRecord record) {
    return Store(connection, userId, stateName, std::move(record), false);
}

StateRecord SaveStates::SaveUpload(Connection& connection, std::int64_t userId, const std::string& stateName,
                                   StateRecord record) {
    return Store(connection, userId, stateName, std::move(record), true);
}

StateRecord SaveStates::Store(Connection& connection, std::int64_t userId, const std::string& stateName,
                              StateRecord record, bool upload) {
    const std::int64_t stateEvent = ParseStateName(stateName).value_or(0);
    if ((stateEvent == 0 && record.eventId > 0) || (stateEvent != 0 && record.eventId != stateEvent))
        throw ApiError::Invalid("state[event_id] does not name the game state " + stateName);
    record.fileUpdatedTime = _context.clock.Now();
    Transaction transaction(connection);
    if (upload && stateEvent != 0)
        CheckScoreGrowth(connection, userId, stateName, record);
    auto save = connection.Prepare(
        "INSERT INTO states (user_id, state_name, btc_coof, btc_magnitude, usd_coof, usd_magnitude, "
        "investors_coof, investors_magnitude, lifetime_btc_coof, lifetime_btc_magnitude, "
        "leaderboard_btc_coof, "
        "leaderboard_btc_magnitude, leaderboard_score, event_id, file_updated_time, miners) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, state_name) DO UPDATE "
        "SET "
        "btc_coof = excluded.btc_coof, btc_magnitude = excluded.btc_magnitude, usd_coof = excluded.usd_coof, "
        "usd_magnitude = excluded.usd_magnitude, investors_coof = excluded.investors_coof, "
        "investors_magnitude = excluded.investors_magnitude, lifetime_btc_coof = excluded.lifetime_btc_coof, "
        "lifetime_btc_magnitude = excluded.lifetime_btc_magnitude, "
        "leaderboard_btc_coof = excluded.leaderboard_btc_coof, "
        "leaderboard_btc_magnitude = excluded.leaderboard_btc_magnitude, "
        "leaderboard_score = excluded.leaderboard_score, event_id = excluded.event_id, "
        "file_updated_time = excluded.file_updated_time, miners = excluded.miners");
    save.Bind(1, userId).Bind(2, stateName);
    save.Bind(3, record.btcCoof)
        .Bind(4, record.btcMagnitude)
        .Bind(5, record.usdCoof)
        .Bind(6, record.usdMagnitude);
    save.Bind(7, record.investorsCoof).Bind(8, record.investorsMagnitude);
    save.Bind(9, record.lifetimeBtcCoof).Bind(10, record.lifetimeBtcMagnitude);
    save.Bind(11, record.leaderboardBtcCoof).Bind(12, record.leaderboardBtcMagnitude);
    save.Bind(13, AmountLog(record.leaderboardBtcCoof, record.leaderboardBtcMagnitude));
    save.Bind(14, record.eventId).Bind(15, record.fileUpdatedTime).Bind(16, MinersJson(record.miners));
    transaction.Commit(save);
    return record;
}

} // namespace idlerig::devserver
