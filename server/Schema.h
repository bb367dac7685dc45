#pragma once
// The database schema and its migrations. The schema version is SQLite's `user_version`; each
// migration moves it up by one inside a transaction, so a database of any older version (or a new,
// empty file) is brought to the current one when the server or the admin command opens it.

namespace idlerig::devserver {

class Connection;

inline constexpr int CurrentSchemaVersion = 1;

// Applies every migration the database has not seen yet. A database newer than this program is refused.
void MigrateSchema(Connection& connection);

} // namespace idlerig::devserver
