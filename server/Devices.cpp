/*
 * Stores push tokens in the devices table, one row for each token, and counts the rows a user
 * holds.
 */
#include "server/Devices.h"

namespace idlerig::devserver {

void Devices::Register(Connection& connection, std::int64_t userId, std::string_view pushToken) {
    // ?3 fills both timestamps, and the conflict branch leaves created_at alone, so a token
    // registered again keeps its first time.
    const std::int64_t now = _context.clock.Now();
    Transaction transaction(connection);
    auto upsert = connection.Prepare(
        "INSERT INTO devices (token, user_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?3) "
        "ON CONFLICT (token) DO UPDATE SET user_id = excluded.user_id, updated_at = excluded.updated_at");
    upsert.Bind(1, pushToken).Bind(2, userId).Bind(3, now).Run();
    transaction.Commit();
}

std::int64_t Devices::CountFor(Connection& connection, std::int64_t userId) {
    auto count = connection.Prepare("SELECT COUNT(*) FROM devices WHERE user_id = ?");
    count.Bind(1, userId);
    return count.Step() ? count.Int(0) : 0;
}

} // namespace idlerig::devserver
