#pragma once
// Plain records of what the server keeps: users, saved game states with their mining lines,
// owned boosters and warps, contests and their participants, leaderboard rows. Field names follow
// the protocol's keys. Also the game-state names ("default" or a contest id in decimal) and the
// amounts kept as (coefficient, magnitude) pairs, value = coefficient x 1000^magnitude.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerConfig.h"

namespace idlerig::devserver {

inline constexpr std::string_view DefaultStateName = "default";

// 0 for "default", the contest id for a decimal text of a positive 32-bit id; empty for anything else.
std::optional<std::int64_t> ParseStateName(std::string_view name);
std::string StateNameOf(std::int64_t eventId); // "default" for 0 or less, else the id in decimal

// The decimal logarithm of a non-negative amount, for ordering; ZeroLog, a very small number, for zero.
inline constexpr double ZeroLog = -1e300;
double AmountLog(double coof, std::int64_t magnitude);
// The amount of a decimal logarithm, in normal form (1 <= coefficient < 1000); zero for AmountLog(0).
void AmountFromLog(double log, double& coof, std::int64_t& magnitude);

struct UserRecord {
    std::int64_t id = 0;
    std::string deviceUuid;
    std::string username;
    std::string country;
    std::string platform;
    std::int64_t points = 0;
    std::string currentStateName{DefaultStateName};
    std::int64_t clickBoosterCooldownStart = 0;
    std::int64_t eventClickBoosterCooldownStart = 0;
    bool banned = false;
};

struct MinerRecord {
    std::string minerType;
    bool isActive = false;
    std::int64_t rigCount = 0;
    std::int64_t level = 0;
    bool isAuto = false;
    std::int64_t startedAt = 0;
    std::int64_t position = 0;
};

struct StateRecord {
    double btcCoof = 0;
    std::int64_t btcMagnitude = 0;
    double usdCoof = 0;
    std::int64_t usdMagnitude = 0;
    double investorsCoof = 0;
    std::int64_t investorsMagnitude = 0;
    double lifetimeBtcCoof = 0;
    std::int64_t lifetimeBtcMagnitude = 0;
    double leaderboardBtcCoof = 0;
    std::int64_t leaderboardBtcMagnitude = 0;
    std::int64_t eventId = 0;
    std::int64_t fileUpdatedTime = 0; // set by the server on every save
    std::vector<MinerRecord> miners;
};

// An owned booster or warp. Its status follows from its times: "kept" until used, "active" while a
// used multiplier runs, "cooldown" until its cooldown ends; after that it is spent and not listed.
struct OwnedBooster {
    std::int64_t id = 0;
    std::int64_t catalogueId = 0; // 0: not from the catalogue (ad-granted)
    std::string boosterType;
    std::string title;
    std::string description;
    std::int64_t coof = 0;
    std::int64_t duration = 0;
    std::int64_t startTime = 0; // 0 while kept
    std::int64_t cooldown = 0;  // server time at which its cooldown ends
    bool viewingAds = false;

    std::string Status(std::int64_t now) const; // empty once spent
};

struct EventRecord {
    std::int64_t id = 0;
    std::int64_t startedAt = 0;
    std::int64_t finishedAt = 0;
    std::string status; // "active" or "finished"
    std::int64_t nextStartsAt = 0;
};

struct ParticipantRecord {
    std::int64_t id = 0;
    std::int64_t place = 0; // 0 until the contest is finished
    std::optional<RewardBand> reward;
    bool isClaimed = false;
};

struct LeaderboardRow {
    std::int64_t place = 0;
    std::string username;
    std::int64_t userId = 0;
    double btcCoof = 0;
    std::int64_t btcMagnitude = 0;
    std::optional<RewardBand> reward;
};

} // namespace idlerig::devserver
