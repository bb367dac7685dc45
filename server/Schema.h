#pragma once
// The database schema and its migrations, one list for both backends (their few differing words
// are filled in per backend). The schema version is kept in the database (SQLite's `user_version`,
// a one-row table `schema_version` on PostgreSQL); the migrations run in one transaction that holds
// the schema lock, so a database of any older version (or a new, empty one) is brought to the
// current one when the server or the admin command opens it, also by several servers at once.

namespace idlerig::devserver {

class Connection;

inline constexpr int CurrentSchemaVersion = 2;

// Applies every migration the database has not seen yet. A database newer than this program is refused.
void MigrateSchema(Connection& connection);

} // namespace idlerig::devserver
