/*
 * Keeps users, their bearer tokens and their bans in SQL tables, with each method working on a
 * connection the caller passes in. SignIn turns client credentials and a device identifier into a
 * user row and a token row, and Authenticate later goes the other way, from a token's hash back to
 * its user. Both end in CheckAccess, so a ban stops new sign-ins as well as requests made with
 * tokens handed out earlier. Methods that open their own Transaction commit as their last step, so
 * an exception on the way leaves the tables as they were.
 */
#include "server/Accounts.h"

#include "server/ApiError.h"
#include "server/Crypto.h"

#include <algorithm>
#include <stdexcept>

namespace idlerig::devserver {
namespace {

constexpr int TokensKeptPerUser = 10;             // the newest sign-ins of a user stay valid
constexpr std::int64_t ClickBoosterTolerance = 5; // seconds the game's clock may run ahead of the server's

// The order here is a contract with ReadUser, which reads by position, and the query must name the
// users table u. A column added at the end moves the two that Authenticate reads after these, at
// positions 10 and 11.
#define USER_COLUMNS                                                                                         \
    "u.id, u.device_uuid, u.username, u.country, u.platform, u.points, u.current_state_name, "               \
    "u.click_booster_cooldown_start, u.event_click_booster_cooldown_start, u.banned"
// USER_COLUMNS and whether the user's country is banned by the admin commands, read in the same
// statement (one lookup per authorized request).
#define USER_ACCESS_COLUMNS                                                                                  \
    USER_COLUMNS ", CASE WHEN EXISTS (SELECT 1 FROM banned_countries b WHERE b.country = u.country) THEN 1 " \
                 "ELSE 0 END"

// Result columns count from 0 while bound parameters count from 1, so u.id is column 0 and
// u.banned is column 9.
UserRecord ReadUser(const Statement& row) {
    UserRecord user;
    user.id = row.Int(0);
    user.deviceUuid = row.Text(1);
    user.username = row.Text(2);
    user.country = row.Text(3);
    user.platform = row.Text(4);
    user.points = row.Int(5);
    user.currentStateName = row.Text(6);
    user.clickBoosterCooldownStart = row.Int(7);
    user.eventClickBoosterCooldownStart = row.Int(8);
    user.banned = row.Int(9) != 0;
    return user;
}

std::optional<UserRecord> FindByDevice(Connection& connection, std::string_view deviceUuid) {
    auto find = connection.Prepare("SELECT " USER_COLUMNS " FROM users u WHERE u.device_uuid = ?");
    find.Bind(1, deviceUuid);
    if (!find.Step())
        return std::nullopt;
    return ReadUser(find);
}

// The tenth column of USER_ACCESS_COLUMNS.
bool CountryBannedColumn(const Statement& row) {
    return row.Int(10) != 0;
}

// The token's created_at, read after USER_ACCESS_COLUMNS.
constexpr int TokenCreatedColumn = 11;

} // namespace

// The user's own ban is tested first, so a banned user in a banned country is told banned_user.
void Accounts::CheckAccess(const UserRecord& user, bool countryBannedInDatabase) {
    const auto& configured = _context.config.bannedCountries;
    if (user.banned)
        throw ApiError::Refused("banned_user", "this account is banned");
    if (countryBannedInDatabase ||
        std::find(configured.begin(), configured.end(), user.country) != configured.end())
        throw ApiError::Refused("banned_country", "the game is not available in this country");
}

// The configured list is searched first and needs no query; the table is asked only when the
// country is not in it.
bool Accounts::IsCountryBanned(Connection& connection, std::string_view country) {
    const auto& configured = _context.config.bannedCountries;
    if (std::find(configured.begin(), configured.end(), country) != configured.end())
        return true;
    auto find = connection.Prepare("SELECT 1 FROM banned_countries WHERE country = ?");
    find.Bind(1, country);
    return find.Step();
}

bool Accounts::IsKnownClient(std::string_view clientId, std::string_view clientSecret) const {
    bool known = false;
    // The loop runs on after a match, and the id and the secret must both match within the same
    // entry: the id of one client with the secret of another is refused.
    for (const auto& client : _context.config.clients) {
        // Both halves are always compared, so the time taken does not tell which one was wrong.
        const bool id = crypto::SecretEquals(client.clientId, clientId);
        const bool secret = crypto::SecretEquals(client.clientSecret, clientSecret);
        known = known || (id && secret);
    }
    return known;
}

SignInResult Accounts::SignIn(Connection& connection, const SignInRequest& request) {
    if (!IsKnownClient(request.clientId, request.clientSecret))
        throw ApiError(401, "invalid_client", "unknown client credentials");

    // One reading of the clock serves the user's created_at, the token's created_at and the expiry
    // cutoff below, so they agree within a sign-in.
    const std::int64_t now = _context.clock.Now();
    Transaction transaction(connection);
    auto user = FindByDevice(connection, request.deviceUuid);
    std::optional<std::int64_t> created;
    if (!user) {
        // Two first sign-ins of one device at once make one user: the second finds the first's.
        auto insert = connection.Prepare(
            "INSERT INTO users (device_uuid, username, country, platform, social_id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (device_uuid) DO NOTHING RETURNING id");
        insert.Bind(1, request.deviceUuid).Bind(2, request.username).Bind(3, _context.config.defaultCountry);
        insert.Bind(4, request.platform).Bind(5, request.socialId).Bind(6, now);
        // RETURNING gives a row only when this statement inserted one. After a conflict there is
        // no row, and the user that already exists is read instead.
        if (insert.Step())
            created = insert.Int(0);
        else
            user = FindByDevice(connection, request.deviceUuid);
    }
    if (created) {
        // The default name contains the new row's id, so it can only be set after the insert: id
        // 42 becomes "Miner 42".
        if (request.username.empty()) {
            auto name = connection.Prepare("UPDATE users SET username = ? WHERE id = ?");
            name.Bind(1, "Miner " + std::to_string(*created)).Bind(2, *created).Run();
        }
    } else {
        if (!user)
            throw std::runtime_error("the user of a signing-in device is gone");
        auto update = connection.Prepare("UPDATE users SET platform = ? WHERE id = ?");
        update.Bind(1, request.platform).Bind(2, user->id).Run();
        // A sign-in without a social id leaves the stored social id and name alone. With one, an
        // empty request name keeps the current name.
        if (!request.socialId.empty()) {
            auto social = connection.Prepare("UPDATE users SET social_id = ?, username = ? WHERE id = ?");
            social.Bind(1, request.socialId)
                .Bind(2, request.username.empty() ? user->username : request.username);
            social.Bind(3, user->id).Run();
        }
    }
    // Read again so that the access check and the returned record see the name and platform just
    // written, and the country the row really holds.
    user = FindByDevice(connection, request.deviceUuid);
    // A refused sign-in stores nothing: the transaction rolls back.
    CheckAccess(*user, IsCountryBanned(connection, user->country));

    SignInResult result{crypto::RandomToken(), *user};
    auto token = connection.Prepare("INSERT INTO tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)");
    // Only the hash goes into the table, so the result is the one place the plain token can be
    // taken from.
    token.Bind(1, crypto::Sha256Hex(result.accessToken)).Bind(2, user->id).Bind(3, now).Run();
    // The new token is already inserted and counts among those kept: with a limit of 10, the
    // eleventh sign-in deletes the user's oldest token. Order is by id, so sign-ins within the
    // same second still rank.
    auto prune = connection.Prepare("DELETE FROM tokens WHERE user_id = ?1 AND id NOT IN "
                                    "(SELECT id FROM tokens WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2)");
    prune.Bind(1, user->id).Bind(2, TokensKeptPerUser).Run();
    // The same boundary as in Authenticate: with a lifetime of 100, a token created at 50 is
    // deleted here at 150 and is refused there from 150 on.
    auto expired = connection.Prepare("DELETE FROM tokens WHERE user_id = ? AND created_at <= ?");
    expired.Bind(1, user->id).Bind(2, now - _context.config.tokenLifetimeSeconds).Run();
    transaction.Commit();
    return result;
}

UserRecord Accounts::Authenticate(Connection& connection, std::string_view header) {
    constexpr std::string_view scheme = "Bearer ";
    // The <= also refuses a header that holds the scheme and nothing after it.
    if (header.size() <= scheme.size() || header.substr(0, scheme.size()) != scheme)
        throw ApiError::Unauthorized("missing bearer token");
    const std::string_view token = header.substr(scheme.size());
    // The join brings the user, both ban states and the token's age in one row, and the lookup
    // goes by hash because that is what SignIn stored.
    auto find = connection.Prepare("SELECT " USER_ACCESS_COLUMNS ", t.created_at"
                                   " FROM tokens t JOIN users u ON u.id = t.user_id WHERE t.token_hash = ?");
    find.Bind(1, crypto::Sha256Hex(token));
    if (!find.Step())
        throw ApiError::Unauthorized("unknown bearer token");
    if (_context.clock.Now() - find.Int(TokenCreatedColumn) >= _context.config.tokenLifetimeSeconds)
        throw ApiError::Unauthorized("the bearer token has expired: sign in again");
    UserRecord user = ReadUser(find);
    CheckAccess(user, CountryBannedColumn(find));
    return user;
}

std::optional<UserRecord> Accounts::Find(Connection& connection, std::int64_t userId) {
    auto find = connection.Prepare("SELECT " USER_COLUMNS " FROM users u WHERE u.id = ?");
    find.Bind(1, userId);
    if (!find.Step())
        return std::nullopt;
    return ReadUser(find);
}

UserRecord Accounts::Load(Connection& connection, std::int64_t userId) {
    auto user = Find(connection, userId);
    if (!user)
        throw ApiError::NotFound("no user " + std::to_string(userId));
    return *user;
}

std::vector<UserRecord> Accounts::List(Connection& connection) {
    std::vector<UserRecord> users;
    auto list = connection.Prepare("SELECT " USER_COLUMNS " FROM users u ORDER BY u.id");
    while (list.Step())
        users.push_back(ReadUser(list));
    return users;
}

// The sum is made inside the UPDATE, so no balance read earlier can overwrite a newer one.
void Accounts::AddPointsLocked(Connection& connection, std::int64_t userId, std::int64_t points) {
    auto add = connection.Prepare("UPDATE users SET points = points + ? WHERE id = ?");
    add.Bind(1, points).Bind(2, userId).Run();
}

bool Accounts::SpendPointsLocked(Connection& connection, std::int64_t userId, std::int64_t points) {
    // The balance test and the subtraction are one statement: from 30 points, spending 30 leaves
    // 0, while spending 31 matches no row and returns false. An unknown user also gives false.
    auto spend = connection.Prepare("UPDATE users SET points = points - ?1 WHERE id = ?2 AND points >= ?1");
    spend.Bind(1, points).Bind(2, userId).Run();
    return connection.Changes() == 1;
}

void Accounts::SetCurrentStateLocked(Connection& connection, std::int64_t userId,
                                     std::string_view stateName) {
    auto update = connection.Prepare("UPDATE users SET current_state_name = ? WHERE id = ?");
    update.Bind(1, stateName).Bind(2, userId).Run();
}

void Accounts::StartClickBooster(Connection& connection, const UserRecord& user, std::string_view gameType) {
    const bool regular = gameType == "regular";
    if (!regular && gameType != "event")
        throw ApiError::Invalid("field \"game_type\" must be regular or event");
    const std::int64_t now = _context.clock.Now();
    const auto& params = regular ? _context.config.clickBooster : _context.config.eventClickBooster;
    Transaction transaction(connection);
    transaction.Lock(LockKey::User(user.id));
    // Read after taking the user's lock, because the record passed in dates from before it and may
    // miss a cooldown that another request has just started.
    const auto current = Load(connection, user.id);
    const std::int64_t last =
        regular ? current.clickBoosterCooldownStart : current.eventClickBoosterCooldownStart;
    // A start of 0 means the booster was never used. With a start of 1000 and a cooldown of 60, a
    // request at 1054 is refused (1060 > 1059) and one at 1055 passes.
    if (last != 0 && last + params.cooldown > now + ClickBoosterTolerance)
        throw ApiError::Refused("cooldown", "the click booster is cooling down");
    auto update =
        connection.Prepare(regular ? "UPDATE users SET click_booster_cooldown_start = ? WHERE id = ?"
                                   : "UPDATE users SET event_click_booster_cooldown_start = ? WHERE id = ?");
    update.Bind(1, now).Bind(2, user.id).Run();
    transaction.Commit();
}

void Accounts::SetBanned(Connection& connection, std::int64_t userId, bool banned) {
    Transaction transaction(connection);
    // Called for its exception: an unknown id ends in 404 here, where the UPDATE alone would match
    // no row and say nothing.
    Load(connection, userId);
    auto update = connection.Prepare("UPDATE users SET banned = ? WHERE id = ?");
    update.Bind(1, banned ? 1 : 0).Bind(2, userId).Run();
    transaction.Commit();
}

// The new country counts from the user's next request, since Authenticate compares the stored
// country with the bans each time.
void Accounts::SetCountry(Connection& connection, std::int64_t userId, std::string_view country) {
    Transaction transaction(connection);
    Load(connection, userId);
    auto update = connection.Prepare("UPDATE users SET country = ? WHERE id = ?");
    update.Bind(1, country).Bind(2, userId).Run();
    transaction.Commit();
}

// Repeating a ban or lifting one that is not there changes nothing. Lifting removes only the
// table's row, so a country banned by the configuration stays banned.
void Accounts::SetCountryBanned(Connection& connection, std::string_view country, bool banned) {
    Transaction transaction(connection);
    auto update =
        connection.Prepare(banned ? "INSERT INTO banned_countries (country) VALUES (?) ON CONFLICT DO NOTHING"
                                  : "DELETE FROM banned_countries WHERE country = ?");
    update.Bind(1, country).Run();
    transaction.Commit();
}

} // namespace idlerig::devserver
