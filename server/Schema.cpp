/*
 * Brings a database's tables up to CurrentSchemaVersion when MigrateSchema is called. The SQL sits
 * in an ordered list, and the version stored in the database tells where in that list to resume.
 * Reading that version, running the outstanding entries and storing the new number all happen
 * between opening one Transaction and its Commit, so the number and the tables change together. An
 * entry does not run again once the stored version has passed its index, so later table changes
 * belong in a new entry.
 */
#include "server/Schema.h"

#include "server/Database.h"

#include <array>
#include <stdexcept>
#include <string>

namespace idlerig::devserver {
namespace {

// Migration i takes the schema from version i to version i + 1.
constexpr std::array<const char*, CurrentSchemaVersion> Migrations = {
    R"sql(
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    device_uuid TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    social_id TEXT NOT NULL DEFAULT '',
    points INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0),
    current_state_name TEXT NOT NULL DEFAULT 'default',
    click_booster_cooldown_start INTEGER NOT NULL DEFAULT 0,
    event_click_booster_cooldown_start INTEGER NOT NULL DEFAULT 0,
    banned INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE tokens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    token_hash TEXT NOT NULL UNIQUE,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at INTEGER NOT NULL
);
CREATE INDEX tokens_by_user ON tokens(user_id, id);
CREATE TABLE banned_countries (
    country TEXT PRIMARY KEY
) WITHOUT ROWID;
CREATE TABLE states (
    user_id INTEGER NOT NULL REFERENCES users(id),
    state_name TEXT NOT NULL,
    btc_coof REAL NOT NULL,
    btc_magnitude INTEGER NOT NULL,
    usd_coof REAL NOT NULL,
    usd_magnitude INTEGER NOT NULL,
    investors_coof REAL NOT NULL,
    investors_magnitude INTEGER NOT NULL,
    lifetime_btc_coof REAL NOT NULL,
    lifetime_btc_magnitude INTEGER NOT NULL,
    leaderboard_btc_coof REAL NOT NULL,
    leaderboard_btc_magnitude INTEGER NOT NULL,
    leaderboard_score REAL NOT NULL,
    event_id INTEGER NOT NULL,
    file_updated_time INTEGER NOT NULL,
    miners TEXT NOT NULL,
    PRIMARY KEY (user_id, state_name)
) WITHOUT ROWID;
CREATE TABLE owned_boosters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    state_name TEXT NOT NULL,
    catalogue_id INTEGER,
    booster_type TEXT NOT NULL CHECK (booster_type IN ('multiplier', 'timeskip')),
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    coof INTEGER NOT NULL,
    duration INTEGER NOT NULL,
    cooldown_length INTEGER NOT NULL,
    start_time INTEGER NOT NULL DEFAULT 0,
    cooldown INTEGER NOT NULL DEFAULT 0,
    viewing_ads INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX owned_boosters_by_state ON owned_boosters(user_id, state_name);
CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    started_at INTEGER NOT NULL,
    finished_at INTEGER NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('active', 'finished'))
);
CREATE TABLE event_participants (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    event_id INTEGER NOT NULL REFERENCES events(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    joined_at INTEGER NOT NULL,
    place INTEGER NOT NULL DEFAULT 0,
    score_coof REAL NOT NULL DEFAULT 0,
    score_magnitude INTEGER NOT NULL DEFAULT 0,
    reward TEXT,
    is_claimed INTEGER NOT NULL DEFAULT 0,
    UNIQUE (event_id, user_id)
);
CREATE TABLE receipts (
    order_id TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    sku TEXT NOT NULL,
    points INTEGER NOT NULL,
    created_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE banners (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    url TEXT NOT NULL,
    image TEXT NOT NULL,
    status TEXT NOT NULL,
    views INTEGER NOT NULL DEFAULT 0,
    clicks INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE devices (
    token TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
) WITHOUT ROWID;
)sql",
};

// Relies on SQLite's user_version, which is 0 in a newly created database. That 0 makes
// MigrateSchema start at the first migration, and the same value stands in if the query gives no
// row.
int UserVersion(Connection& connection) {
    auto statement = connection.Prepare("PRAGMA user_version");
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

} // namespace

// With CurrentSchemaVersion at 1, a new database (version 0) runs entry 0 and is stamped 1, while
// a database already at 1 skips both the loop and the stamp.
void MigrateSchema(Connection& connection) {
    // Opened before the version is read, so the decision and the changes it leads to belong to the
    // same transaction.
    Transaction transaction(connection);
    const int version = UserVersion(connection);
    // Without this check a higher version would simply skip the loop, and the stamp below would
    // then lower it.
    if (version > CurrentSchemaVersion)
        throw std::runtime_error("database schema version " + std::to_string(version) +
                                 " is newer than this server (" + std::to_string(CurrentSchemaVersion) + ")");
    // The order is fixed, since a step may build on tables left by the one before. Raising
    // CurrentSchemaVersion needs a matching entry in Migrations; otherwise the array holds a null
    // pointer at that index.
    for (int step = version; step < CurrentSchemaVersion; ++step)
        connection.Execute(Migrations[step]);
    if (version != CurrentSchemaVersion) {
        // PRAGMA takes no bound parameters; the value is this program's own constant.
        connection.Execute(("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion)).c_str());
    }
    // An exception from a migration leaves the function before this line, so a half-applied schema
    // is not committed.
    transaction.Commit();
}

} // namespace idlerig::devserver
