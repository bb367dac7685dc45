/*
 * Brings a database to CurrentSchemaVersion by running, in order, the SQL scripts it has not had
 * yet. A script's place in the list is the version it starts from, so one that databases have
 * already run must keep its place and its text; a change to the tables belongs in a new script at
 * the end. The scripts are written once for both backends, with a few words in braces that
 * ForDialect fills in just before a script runs. MigrateSchema does the rest: it takes the lock,
 * reads the stored version, runs what is left and records the new version.
 */
#include "server/Schema.h"

#include "server/Database.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace idlerig::devserver {
namespace {

// Migration i takes the schema from version i to version i + 1.
constexpr std::array<const char*, CurrentSchemaVersion> Migrations = {
    R"sql(
CREATE TABLE users (
    id {id},
    device_uuid TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    social_id TEXT NOT NULL DEFAULT '',
    points BIGINT NOT NULL DEFAULT 0 CHECK (points >= 0),
    current_state_name TEXT NOT NULL DEFAULT 'default',
    click_booster_cooldown_start BIGINT NOT NULL DEFAULT 0,
    event_click_booster_cooldown_start BIGINT NOT NULL DEFAULT 0,
    banned BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE TABLE tokens (
    id {id},
    token_hash TEXT NOT NULL UNIQUE,
    user_id BIGINT NOT NULL REFERENCES users(id),
    created_at BIGINT NOT NULL
);
CREATE INDEX tokens_by_user ON tokens(user_id, id);
CREATE TABLE banned_countries (
    country TEXT PRIMARY KEY
) {without_rowid};
CREATE TABLE states (
    user_id BIGINT NOT NULL REFERENCES users(id),
    state_name TEXT NOT NULL,
    btc_coof DOUBLE PRECISION NOT NULL,
    btc_magnitude BIGINT NOT NULL,
    usd_coof DOUBLE PRECISION NOT NULL,
    usd_magnitude BIGINT NOT NULL,
    investors_coof DOUBLE PRECISION NOT NULL,
    investors_magnitude BIGINT NOT NULL,
    lifetime_btc_coof DOUBLE PRECISION NOT NULL,
    lifetime_btc_magnitude BIGINT NOT NULL,
    leaderboard_btc_coof DOUBLE PRECISION NOT NULL,
    leaderboard_btc_magnitude BIGINT NOT NULL,
    leaderboard_score DOUBLE PRECISION NOT NULL,
    event_id BIGINT NOT NULL,
    file_updated_time BIGINT NOT NULL,
    miners TEXT NOT NULL,
    PRIMARY KEY (user_id, state_name)
) {without_rowid};
CREATE TABLE owned_boosters (
    id {id},
    user_id BIGINT NOT NULL REFERENCES users(id),
    state_name TEXT NOT NULL,
    catalogue_id BIGINT,
    booster_type TEXT NOT NULL CHECK (booster_type IN ('multiplier', 'timeskip')),
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    coof BIGINT NOT NULL,
    duration BIGINT NOT NULL,
    cooldown_length BIGINT NOT NULL,
    start_time BIGINT NOT NULL DEFAULT 0,
    cooldown BIGINT NOT NULL DEFAULT 0,
    viewing_ads BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE INDEX owned_boosters_by_state ON owned_boosters(user_id, state_name);
CREATE TABLE events (
    id {id},
    started_at BIGINT NOT NULL,
    finished_at BIGINT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('active', 'finished'))
);
CREATE TABLE event_participants (
    id {id},
    event_id BIGINT NOT NULL REFERENCES events(id),
    user_id BIGINT NOT NULL REFERENCES users(id),
    joined_at BIGINT NOT NULL,
    place BIGINT NOT NULL DEFAULT 0,
    score_coof DOUBLE PRECISION NOT NULL DEFAULT 0,
    score_magnitude BIGINT NOT NULL DEFAULT 0,
    reward TEXT,
    is_claimed BIGINT NOT NULL DEFAULT 0,
    UNIQUE (event_id, user_id)
);
CREATE TABLE receipts (
    order_id TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id),
    sku TEXT NOT NULL,
    points BIGINT NOT NULL,
    created_at BIGINT NOT NULL
) {without_rowid};
CREATE TABLE banners (
    id {key},
    name TEXT NOT NULL,
    url TEXT NOT NULL,
    image TEXT NOT NULL,
    status TEXT NOT NULL,
    views BIGINT NOT NULL DEFAULT 0,
    clicks BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE devices (
    token TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id),
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL
) {without_rowid};
)sql",
    // The live-operations console: operators (passwords as salted PBKDF2 hashes), their sessions
    // (kept as token hashes), failed logins for the rate limit, the audit log of their actions, the
    // history of bans, and banners edited in the console (no longer taken from the configuration).
    R"sql(
ALTER TABLE banners ADD COLUMN edited BIGINT NOT NULL DEFAULT 0;
CREATE TABLE operators (
    id {id},
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE TABLE operator_sessions (
    token_hash TEXT PRIMARY KEY,
    operator_id BIGINT NOT NULL REFERENCES operators(id),
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL
) {without_rowid};
CREATE TABLE operator_login_failures (
    id {id},
    name TEXT NOT NULL,
    failed_at BIGINT NOT NULL
);
CREATE INDEX operator_login_failures_by_time ON operator_login_failures(failed_at);
CREATE TABLE audit_log (
    id {id},
    operator_id BIGINT NOT NULL REFERENCES operators(id),
    operator_name TEXT NOT NULL,
    action TEXT NOT NULL,
    target TEXT NOT NULL,
    detail TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX audit_log_by_target ON audit_log(target, id);
CREATE TABLE bans (
    id {id},
    user_id BIGINT NOT NULL REFERENCES users(id),
    operator_id BIGINT REFERENCES operators(id),
    reason TEXT NOT NULL,
    banned_at BIGINT NOT NULL,
    lifted_at BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX bans_by_user ON bans(user_id, id);
)sql",
};

// The migrations' few words that differ between the backends: {id} an id that numbers new rows
// (never reusing one), {key} an integer key given by the server, {without_rowid} SQLite's table form
// for tables keyed by something other than an integer.
std::string ForDialect(std::string sql, DatabaseKind kind) {
    const bool sqlite = kind == DatabaseKind::Sqlite;
    // The table line "id {id}," becomes "id INTEGER PRIMARY KEY AUTOINCREMENT," on SQLite. BY
    // DEFAULT in the PostgreSQL form still lets an INSERT give its own id. No replacement holds a
    // word in braces, so the order of the entries does not matter.
    const std::pair<std::string_view, std::string_view> words[] = {
        {"{id}", sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                        : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {"{key}", sqlite ? "INTEGER PRIMARY KEY" : "BIGINT PRIMARY KEY"},
        {"{without_rowid}", sqlite ? "WITHOUT ROWID" : ""},
    };
    // The search goes on from where the replacement was put, not from behind it. That also works
    // when the replacement is empty: on PostgreSQL ") {without_rowid};" becomes ") ;" and the next
    // search starts at the semicolon. It would never end if a replacement contained the word it
    // stands for.
    for (const auto& [word, replacement] : words)
        for (auto found = sql.find(word); found != std::string::npos; found = sql.find(word, found))
            sql.replace(found, word.size(), replacement);
    return sql;
}

} // namespace

// Works out the missing steps from the stored version alone and does not look at which tables
// exist. Anything thrown by a script or by the version check leaves the function before the commit
// at its end.
void MigrateSchema(Connection& connection) {
    Transaction transaction(connection);
    // Several servers may start on one database at once: one migrates, the others wait and find it done.
    transaction.Lock(LockKey::Schema());
    // Read only once the lock is held. A server that had read the version before waiting would
    // still see the old number afterwards and run CREATE TABLE for tables that another server had
    // just made.
    const int version = connection.SchemaVersion();
    // A higher version means that scripts unknown to this program have run, and there are none
    // here that lead back.
    if (version > CurrentSchemaVersion)
        throw std::runtime_error("database schema version " + std::to_string(version) +
                                 " is newer than this server (" + std::to_string(CurrentSchemaVersion) + ")");
    // Version 0 runs both scripts, version 1 only the second, version 2 none. The array takes its
    // length from CurrentSchemaVersion, so raising that number without adding a script would leave
    // a null pointer to be read here. Each script holds several statements and goes to the
    // connection as one text.
    for (int step = version; step < CurrentSchemaVersion; ++step)
        connection.Execute(ForDialect(Migrations[static_cast<std::size_t>(step)], connection.Kind()));
    // A database that was already current gets no write here, so an ordinary start changes
    // nothing.
    if (version != CurrentSchemaVersion)
        connection.SetSchemaVersion(CurrentSchemaVersion);
    // Reached with or without migrations, so the transaction that took the lock is ended in both
    // cases.
    transaction.Commit();
}

} // namespace idlerig::devserver
