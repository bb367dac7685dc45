#pragma once
// The JSON reply messages of the game-server protocol, built from the server's records with the
// protocol's keys (in the order the protocol lists them): SignInResponse, UserInfo, UserResponse,
// EventResponse, AvailableBoosterResponse, MarketResponse, LeaderboardResponse, the saved state
// (PlayerSaveInfo), banners, and the ErrorResponse body of a refused request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Records.h"
#include "server/ServerConfig.h"

namespace idlerig::devserver::messages {

using Json = nlohmann::ordered_json;

Json UserInfo(const UserRecord& user);
Json Booster(const OwnedBooster& item, std::int64_t now);
Json Boosters(const std::vector<OwnedBooster>& items, std::int64_t now);
Json Reward(const RewardBand& band);
Json Event(const EventRecord& event, const std::optional<ParticipantRecord>& participant);
Json UserResponse(const UserRecord& user, const std::vector<OwnedBooster>& owned,
                  const std::optional<EventRecord>& event,
                  const std::optional<ParticipantRecord>& participant, std::int64_t now);
Json Banner(const BannerSettings& banner);
Json SignIn(const std::string& accessToken, const UserRecord& user,
            const std::optional<BannerSettings>& banner, const ServerConfig& config);
Json Market(const ServerConfig& config, const std::vector<OwnedBooster>& owned, std::int64_t now);
Json Leaderboard(const std::vector<LeaderboardRow>& eventResults,
                 const std::vector<LeaderboardRow>& allTimeResults);
Json State(const StateRecord& state, const std::vector<OwnedBooster>& owned, std::int64_t now);
Json Error(int status, const std::string& type, const std::string& message);
Json Done(); // the reply of operations whose result the game does not read

} // namespace idlerig::devserver::messages
