#include "server/Database.h"

#include "server/Schema.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace idlerig::devserver {

Statement::Statement(sqlite3_stmt* stmt, Connection& connection) : _stmt(stmt), _connection(connection) {}

Statement::~Statement() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        _connection.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK)
        _connection.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        _connection.Fail("bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK)
        _connection.Fail("bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    _connection.Fail("step");
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(_stmt, column);
}
double Statement::Real(int column) const {
    return sqlite3_column_double(_stmt, column);
}
bool Statement::IsNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    if (text == nullptr)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
}

Connection::Connection(const std::string& path, std::mutex* writeLock, OpenMode mode)
    : _writeLock(writeLock) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(_db, 1);
    // Writers wait for each other (the requests of one server and the admin command line).
    sqlite3_busy_timeout(_db, 10000);
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    Execute("PRAGMA foreign_keys = ON");
}

Connection::~Connection() {
    for (auto& [sql, stmt] : _cache)
        sqlite3_finalize(stmt);
    sqlite3_close(_db);
}

Statement Connection::Prepare(std::string_view sql) {
    auto found = _cache.find(std::string(sql));
    if (found == _cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            Fail("prepare");
        found = _cache.emplace(std::string(sql), stmt).first;
    }
    return Statement(found->second, *this);
}

void Connection::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("sqlite exec: ") + message);
    }
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(_db);
}
int Connection::Changes() const {
    return sqlite3_changes(_db);
}

void Connection::Fail(const char* what) const {
    throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(_db));
}

Transaction::Transaction(Connection& connection) : _connection(connection) {
    if (auto* lock = connection.WriteLock())
        _writer = std::unique_lock(*lock);
    _connection.Prepare("BEGIN IMMEDIATE").Run();
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _connection.Prepare("ROLLBACK").Run();
        } catch (...) {
            // The transaction was already ended by SQLite itself (for example after a full disk).
        }
    }
}

void Transaction::Commit() {
    _connection.Prepare("COMMIT").Run();
    _done = true;
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : _owner(&owner), _connection(std::move(connection)) {}

Database::Lease::~Lease() {
    if (_connection)
        _owner->Release(std::move(_connection));
}

Database::Database(std::string path, OpenMode mode) : _path(std::move(path)) {
    auto first = std::make_unique<Connection>(_path, &_writeLock, mode);
    MigrateSchema(*first);
    _idle.push_back(std::move(first));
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
        background = _backgroundCheckpoints;
    }
    // The first connection made the file; a later one never makes a new empty one in its place.
    auto connection = std::make_unique<Connection>(_path, &_writeLock, OpenMode::ExistingOnly);
    if (background)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
    return Lease(*this, std::move(connection));
}

void Database::UseBackgroundCheckpoints() {
    std::lock_guard lock(_mutex);
    _backgroundCheckpoints = true;
    for (auto& connection : _idle)
        connection->Execute("PRAGMA wal_autocheckpoint = 0");
}

void Database::Checkpoint() {
    auto connection = Acquire();
    connection->Execute("PRAGMA wal_checkpoint(PASSIVE)");
}

void Database::Release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(_mutex);
    _idle.push_back(std::move(connection));
}

int Database::SchemaVersion() {
    auto connection = Acquire();
    auto statement = connection->Prepare("PRAGMA user_version");
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

} // namespace idlerig::devserver
