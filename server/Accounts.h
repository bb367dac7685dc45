#pragma once
// Users and their sign-in: a user is made on the first sign-in of a device identifier, every
// sign-in hands out a new random bearer token that is stored only as its SHA-256 hash, and every
// authorized request is checked against those hashes. Also the gem balance (spent only by a
// conditional update, so two racing spends cannot both succeed), bans of users and countries,
// the user's current game state and click-booster cooldown starts.
// Operations named ...Locked expect the caller's open write transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Records.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

struct SignInRequest {
    std::string deviceUuid;
    std::string clientId;
    std::string clientSecret;
    std::string platform;
    std::string socialId; // empty without a social sign-in
    std::string username; // empty without a social sign-in
};

struct SignInResult {
    std::string accessToken; // handed out once, never stored
    UserRecord user;
};

class Accounts {
public:
    explicit Accounts(StoreContext context) : _context(context) {}

    // Whether the pair is one of the configured client credentials (compared in constant time).
    bool IsKnownClient(std::string_view clientId, std::string_view clientSecret) const;
    // Throws ApiError: 401 for wrong client credentials, 422 banned_user / banned_country.
    SignInResult SignIn(Connection& connection, const SignInRequest& request);
    // The user of an "Authorization: Bearer <token>" header; 401 when missing or unknown, 422 when banned.
    UserRecord Authenticate(Connection& connection, std::string_view authorizationHeader);

    std::optional<UserRecord> Find(Connection& connection, std::int64_t userId);
    UserRecord Load(Connection& connection, std::int64_t userId); // 404 when there is none
    std::vector<UserRecord> List(Connection& connection);

    void AddPointsLocked(Connection& connection, std::int64_t userId, std::int64_t points);
    bool SpendPointsLocked(Connection& connection, std::int64_t userId,
                           std::int64_t points); // false: too few
    void SetCurrentStateLocked(Connection& connection, std::int64_t userId, std::string_view stateName);
    // "regular" or "event"; 422 while that booster's cooldown has not passed. The cooldown starts at
    // the server's time, whatever start the game reports.
    void StartClickBooster(Connection& connection, const UserRecord& user, std::string_view gameType);

    void SetBanned(Connection& connection, std::int64_t userId, bool banned);
    void SetCountry(Connection& connection, std::int64_t userId, std::string_view country);
    void SetCountryBanned(Connection& connection, std::string_view country, bool banned);
    bool IsCountryBanned(Connection& connection, std::string_view country);

private:
    // 422 for a banned user or a country banned by the configuration or in the database.
    void CheckAccess(const UserRecord& user, bool countryBannedInDatabase);
    StoreContext _context;
};

} // namespace idlerig::devserver
