/*
 * Keeps operator accounts, sessions, failed logins and audit entries in database tables, through
 * the connection each caller passes in. LogIn checks the failure counts, then the password, and
 * either records a failure or opens a session; FindSession and LogOut later find that session by
 * hashing the token again. Windows and expiry times are all computed from the context's clock.
 * AuditLocked opens no transaction itself, unlike the other writers here.
 */
#include "server/Operators.h"

#include "server/ApiError.h"
#include "server/Crypto.h"

namespace idlerig::devserver {
namespace {

bool IsOperatorName(std::string_view name) {
    return !name.empty() && name.size() <= 64 &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
               std::string_view::npos;
}

// Checked against when the name is unknown, so that a wrong name takes as long as a wrong password.
const std::string& DecoyHash() {
    // Hashed once, on first use, and kept for the life of the process. The iteration count is
    // Add's default, since the number of PBKDF2 rounds sets how long a check takes.
    static const std::string hash = crypto::HashPassword(crypto::RandomToken(), Operators::DefaultIterations);
    return hash;
}

} // namespace

bool Operators::AnyExist(Connection& connection) {
    auto find = connection.Prepare("SELECT 1 FROM operators LIMIT 1");
    return find.Step();
}

OperatorRecord Operators::Add(Connection& connection, std::string_view name, std::string_view password,
                              int iterations) {
    if (!IsOperatorName(name))
        throw ApiError::Invalid("an operator name is 1 to 64 letters, digits, '.', '_' or '-'");
    if (password.size() < MinPasswordLength)
        throw ApiError::Invalid("a password needs at least " + std::to_string(MinPasswordLength) +
                                " characters");
    // Hashing is slow by design, so it is done before the transaction opens.
    const std::string hash = crypto::HashPassword(password, iterations);
    Transaction transaction(connection);
    OperatorRecord added{0, std::string(name)};
    {
        // For a taken name DO NOTHING returns no row, so Step() is false and the throw leaves
        // before Commit. The inner scope ends the statement before the transaction commits.
        auto insert =
            connection.Prepare("INSERT INTO operators (name, password_hash, created_at) VALUES (?, ?, ?) "
                               "ON CONFLICT (name) DO NOTHING RETURNING id");
        insert.Bind(1, name).Bind(2, hash).Bind(3, _context.clock.Now());
        if (!insert.Step())
            throw ApiError::Refused("operator_exists", "an operator named " + std::string(name) + " exists");
        added.id = insert.Int(0);
    }
    transaction.Commit();
    return added;
}

std::string Operators::LogIn(Connection& connection, std::string_view name, std::string_view password) {
    const std::int64_t now = _context.clock.Now();
    const std::int64_t since = now - FailureWindowSeconds;
    {
        // A failure counts while failed_at > now - 900: one at 1000 still counts at 1899 but not
        // at 1900. COALESCE is needed because SUM over no rows is NULL. A refused attempt throws
        // before anything is recorded, so retrying does not prolong the wait.
        auto failures =
            connection.Prepare("SELECT COUNT(*), COALESCE(SUM(CASE WHEN name = ? THEN 1 ELSE 0 END), 0) "
                               "FROM operator_login_failures WHERE failed_at > ?");
        failures.Bind(1, name).Bind(2, since);
        failures.Step();
        if (failures.Int(0) >= GlobalFailureLimit || failures.Int(1) >= NameFailureLimit)
            throw ApiError(429, "too_many_attempts", "too many failed logins: try again later");
    }
    std::optional<OperatorRecord> found;
    std::string hash;
    {
        auto find = connection.Prepare("SELECT id, name, password_hash FROM operators WHERE name = ?");
        find.Bind(1, name);
        if (find.Step()) {
            found = OperatorRecord{find.Int(0), find.Text(1)};
            hash = find.Text(2);
        }
    }
    // Runs even when no operator was found, and its result alone is not enough: the test below
    // also requires found.
    const bool matches = crypto::VerifyPassword(password, found ? hash : DecoyHash());
    Transaction transaction(connection);
    auto forget = connection.Prepare("DELETE FROM operator_login_failures WHERE failed_at <= ?");
    forget.Bind(1, since).Run();
    if (!found || !matches) {
        auto record =
            connection.Prepare("INSERT INTO operator_login_failures (name, failed_at) VALUES (?, ?)");
        // Limits what an arbitrary login name can store; names accepted by Add are at most 64 long
        // and stay whole.
        record.Bind(1, name.substr(0, 64)).Bind(2, now).Run();
        // Commit has to come before the throw, or the failure would not be kept and the rate limit
        // would have nothing to count.
        transaction.Commit();
        throw ApiError(401, "invalid_login", "wrong operator name or password");
    }
    // FindSession merely ignores expired sessions; their rows are deleted here, at the next
    // successful login.
    auto expired = connection.Prepare("DELETE FROM operator_sessions WHERE expires_at <= ?");
    expired.Bind(1, now).Run();
    // A success resets the count for this name, which also lowers the total held against
    // GlobalFailureLimit.
    auto cleared = connection.Prepare("DELETE FROM operator_login_failures WHERE name = ?");
    cleared.Bind(1, name).Run();
    const std::string token = crypto::RandomToken();
    auto session = connection.Prepare("INSERT INTO operator_sessions (token_hash, operator_id, created_at, "
                                      "expires_at) VALUES (?, ?, ?, ?)");
    // The table gets the hash, so the returned token cannot be read back later. Expiry is fixed
    // here: a login at 1000 ends at 1000 + 28800 = 29800, and FindSession does not extend it.
    session.Bind(1, crypto::Sha256Hex(token)).Bind(2, found->id).Bind(3, now).Bind(4, now + SessionSeconds);
    transaction.Commit(session);
    return token;
}

std::optional<OperatorRecord> Operators::FindSession(Connection& connection, std::string_view token) {
    if (token.empty())
        return std::nullopt;
    auto find = connection.Prepare("SELECT o.id, o.name FROM operator_sessions s JOIN operators o ON "
                                   "o.id = s.operator_id WHERE s.token_hash = ? AND s.expires_at > ?");
    find.Bind(1, crypto::Sha256Hex(token)).Bind(2, _context.clock.Now());
    if (!find.Step())
        return std::nullopt;
    return OperatorRecord{find.Int(0), find.Text(1)};
}

void Operators::LogOut(Connection& connection, std::string_view token) {
    Transaction transaction(connection);
    // Removes this one session; the operator's others stay open. An unknown token matches no row.
    auto remove = connection.Prepare("DELETE FROM operator_sessions WHERE token_hash = ?");
    remove.Bind(1, crypto::Sha256Hex(token));
    transaction.Commit(remove);
}

void Operators::AuditLocked(Connection& connection, const OperatorRecord& by, std::string_view action,
                            std::string_view target, std::string_view detail) {
    // The name is stored beside the id, so AuditLog can show it without reading the operators
    // table.
    auto insert =
        connection.Prepare("INSERT INTO audit_log (operator_id, operator_name, action, target, detail, "
                           "created_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, by.id)
        .Bind(2, by.name)
        .Bind(3, action)
        .Bind(4, target)
        .Bind(5, detail)
        .Bind(6, _context.clock.Now())
        .Run();
}

std::vector<AuditEntry> Operators::AuditLog(Connection& connection, std::string_view target, int limit) {
    // The target is compared whole, so "user 1" does not list "user 12". Ordering by id keeps
    // entries with the same created_at in a definite order.
    auto list = connection.Prepare("SELECT id, operator_name, action, target, detail, created_at FROM "
                                   "audit_log WHERE (? = '' OR target = ?) "
                                   "ORDER BY id DESC LIMIT ?");
    list.Bind(1, target).Bind(2, target).Bind(3, limit);
    std::vector<AuditEntry> entries;
    while (list.Step())
        entries.push_back({list.Int(0), list.Text(1), list.Text(2), list.Text(3), list.Text(4), list.Int(5)});
    return entries;
}

} // namespace idlerig::devserver
