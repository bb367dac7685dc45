#pragma once
// The people who run the game through the console: operator accounts (a password is kept only as a
// salted PBKDF2 hash), their sessions (a random cookie token kept only as its SHA-256 hash, valid for
// SessionSeconds), the login rate limit (failed logins counted in the database, so every server on
// one database shares it), and the audit log of what each operator did. Nothing is kept in process
// memory, so a session opened on one server is valid on every server of the same database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/StoreContext.h"

namespace idlerig::devserver {

struct OperatorRecord {
    std::int64_t id = 0;
    std::string name;
};

struct AuditEntry {
    std::int64_t id = 0;
    std::string operatorName;
    std::string action; // e.g. "grant-gems"
    std::string target; // e.g. "user 12", "contest 3", "banner 1"
    std::string detail;
    std::int64_t createdAt = 0;
};

class Operators {
public:
    static constexpr int DefaultIterations = 600000; // PBKDF2-HMAC-SHA256 rounds of a new password
    static constexpr std::size_t MinPasswordLength = 12;
    static constexpr std::int64_t SessionSeconds = 8 * 3600;
    // Failed logins within the window: this many for one name, or GlobalFailureLimit for all names
    // together, refuse every further login (429) until the oldest leaves the window.
    static constexpr int NameFailureLimit = 5;
    static constexpr int GlobalFailureLimit = 50;
    static constexpr std::int64_t FailureWindowSeconds = 900;

    explicit Operators(StoreContext context) : _context(context) {}

    bool AnyExist(Connection& connection);
    // Throws ApiError 422 for a name that is taken or not 1-64 of [A-Za-z0-9._-], or a password
    // shorter than MinPasswordLength.
    OperatorRecord Add(Connection& connection, std::string_view name, std::string_view password,
                       int iterations = DefaultIterations);

    // A new session's token for the right name and password. 401 invalid_login for a wrong pair (the
    // same answer, and about the same time, for an unknown name), 429 too_many_attempts while the
    // rate limit holds.
    std::string LogIn(Connection& connection, std::string_view name, std::string_view password);
    // The operator of an unexpired session token; empty for anything else.
    std::optional<OperatorRecord> FindSession(Connection& connection, std::string_view token);
    void LogOut(Connection& connection, std::string_view token);

    // Inside the caller's transaction, so the entry is written with the action or not at all.
    void AuditLocked(Connection& connection, const OperatorRecord& by, std::string_view action,
                     std::string_view target, std::string_view detail);
    // Newest first; target empty: every entry.
    std::vector<AuditEntry> AuditLog(Connection& connection, std::string_view target, int limit);

private:
    StoreContext _context;
};

} // namespace idlerig::devserver
