/*
 * Lends out database connections and forwards statement calls to the backend's prepared statement.
 * The constructor migrates the schema on the first connection before pooling it; Acquire then
 * lends an idle connection or opens another, and the lease's destructor returns it through
 * Release. Run adds a single retry on top. _mutex guards the idle list and the checkpoint flag,
 * and Acquire lets go of it before opening a connection.
 */
#include "server/Database.h"

#include "server/DatabaseAddress.h"
#include "server/PostgresConnection.h"
#include "server/Schema.h"
#include "server/SqliteConnection.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>
#include <utility>

namespace idlerig::devserver {

Statement& Statement::Bind(int index, std::int64_t value) {
    _prepared.Bind(index, value);
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    _prepared.Bind(index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    _prepared.Bind(index, text);
    return *this;
}

Statement& Statement::BindNull(int index) {
    _prepared.BindNull(index);
    return *this;
}

// Steps past any rows, so a statement with RETURNING also runs to its end.
void Statement::Run() {
    while (Step()) {
    }
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : _owner(&owner), _connection(std::move(connection)) {}

Database::Lease::~Lease() {
    // A lease that was moved from holds no connection and returns nothing. The owner is a plain
    // pointer, so the Database must outlive its leases.
    if (_connection)
        _owner->Release(std::move(_connection));
}

Database::Database(std::string address, OpenMode mode, DatabaseSettings settings)
    : _address(std::move(address)),
      _kind(IsPostgresAddress(_address) ? DatabaseKind::Postgres : DatabaseKind::Sqlite),
      _settings(settings) {
    auto first = Open(mode);
    MigrateSchema(*first);
    _idle.push_back(std::move(first));
}

std::unique_ptr<Connection> Database::Open(OpenMode mode) {
    if (_kind == DatabaseKind::Postgres)
        return std::make_unique<PostgresConnection>(_address, _settings.transactionPooling);
    return std::make_unique<SqliteConnection>(_address, &_writeLock, mode);
}

std::string Database::DisplayAddress() const {
    return MaskedAddress(_address);
}

Database::Lease Database::Acquire(Wait wait) {
    bool background = false;
    {
        std::lock_guard lock(_mutex);
        while (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            if (connection->IsUsable())
                return Lease(*this, std::move(connection));
        }
        // Copied under the lock because the opening below runs without it and may wait for
        // seconds.
        background = _backgroundCheckpoints;
    }
    auto connection = OpenWaiting(wait);
    // The setting belongs to a single connection, so a new one needs it too; the flag is set only
    // for SQLite, so PostgreSQL is not sent this.
    if (background)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
    return Lease(*this, std::move(connection));
}

std::unique_ptr<Connection> Database::OpenWaiting(Wait wait, bool answering) {
    // The first connection made the file; a later one never makes a new empty one in its place.
    if (_kind == DatabaseKind::Sqlite)
        return Open(OpenMode::ExistingOnly);
    // Wait::No puts the deadline at now, so the first failure throws; with 5 seconds and the 100
    // ms pause, quick failures allow about 50 tries.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(wait == Wait::No ? 0 : _settings.waitSeconds));
    while (true) {
        try {
            auto connection = Open(OpenMode::ExistingOnly);
            if (answering)
                connection->Execute("SELECT 1");
            return connection;
        } catch (const std::exception& error) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw DatabaseUnavailable(error.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void Database::Run(const std::function<void(Connection&)>& work) {
    for (int attempt = 1;; ++attempt) {
        // Again on a new connection: the pooled ones may have broken in the same moment.
        auto connection = attempt == 1 ? Acquire() : Lease(*this, OpenWaiting(Wait::ForDatabase, true));
        // A pooled connection may have sent commits for earlier requests, so only a change from
        // this count matters: 7 before and 8 after means part of this work may be stored, and
        // running it again could apply it twice.
        const std::uint64_t commits = connection->CommitsSent();
        try {
            work(*connection);
            return;
        } catch (const DatabaseUnavailable& error) {
            if (attempt > 1 || connection->CommitsSent() != commits)
                throw;
            spdlog::info("database connection lost ({}); running the request again on a new one",
                         error.what());
        }
    }
}

void Database::UseBackgroundCheckpoints() {
    if (!NeedsCheckpoints())
        return;
    std::lock_guard lock(_mutex);
    _backgroundCheckpoints = true;
    // Connections already idle are switched here; ones opened later are switched in Acquire.
    for (auto& connection : _idle)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
}

void Database::Checkpoint() {
    if (!NeedsCheckpoints())
        return;
    auto connection = Acquire();
    // PASSIVE copies what it can without waiting for readers or writers; pages it cannot copy yet
    // stay in the log for a later call.
    connection->Execute("PRAGMA wal_checkpoint(PASSIVE)");
}

void Database::Release(std::unique_ptr<Connection> connection) {
    if (!connection->IsUsable())
        return; // a broken connection is closed; the next lease opens a new one
    std::lock_guard lock(_mutex);
    _idle.push_back(std::move(connection));
}

int Database::SchemaVersion() {
    auto connection = Acquire();
    return connection->SchemaVersion();
}

} // namespace idlerig::devserver
