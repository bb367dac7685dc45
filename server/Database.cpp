/*
 * Keeps a pool of connections and hides whether SQLite or PostgreSQL is behind them. Acquire hands
 * out an idle connection or opens a new one, and the Lease gives it back through Release when it
 * is destroyed, so the Database must outlive its leases. The mutex guards the idle list and the
 * checkpoint flag.
 */
#include "server/Database.h"

#include "server/DatabaseAddress.h"
#include "server/PostgresConnection.h"
#include "server/Schema.h"
#include "server/SqliteConnection.h"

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

// Steps past result rows until none is left, discarding them.
void Statement::Run() {
    while (Step()) {
    }
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : _owner(&owner), _connection(std::move(connection)) {}

Database::Lease::~Lease() {
    if (_connection)
        _owner->Release(std::move(_connection));
}

Database::Database(std::string address, OpenMode mode)
    : _address(std::move(address)),
      _kind(IsPostgresAddress(_address) ? DatabaseKind::Postgres : DatabaseKind::Sqlite) {
    auto first = Open(mode);
    // Migrated before the connection enters the pool, so no lease is handed out on an older
    // schema.
    MigrateSchema(*first);
    _idle.push_back(std::move(first));
}

std::unique_ptr<Connection> Database::Open(OpenMode mode) {
    if (_kind == DatabaseKind::Postgres)
        return std::make_unique<PostgresConnection>(_address);
    return std::make_unique<SqliteConnection>(_address, &_writeLock, mode);
}

std::string Database::DisplayAddress() const {
    return MaskedAddress(_address);
}

Database::Lease Database::Acquire() {
    bool background = false;
    {
        std::lock_guard lock(_mutex);
        if (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        // Copied under the lock because the connection is opened after it is released; a slow open
        // then does not hold up other threads.
        background = _backgroundCheckpoints;
    }
    // The first connection made the file; a later one never makes a new empty one in its place.
    auto connection = Open(OpenMode::ExistingOnly);
    if (background)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
    return Lease(*this, std::move(connection));
}

void Database::UseBackgroundCheckpoints() {
    if (!NeedsCheckpoints())
        return;
    std::lock_guard lock(_mutex);
    _backgroundCheckpoints = true;
    for (auto& connection : _idle)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
}

void Database::Checkpoint() {
    if (!NeedsCheckpoints())
        return;
    auto connection = Acquire();
    // PASSIVE copies what it can without waiting for readers or writers.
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
