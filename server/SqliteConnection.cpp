#include "server/SqliteConnection.h"

#include <sqlite3.h>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace idlerig::devserver {
namespace {

// The database holds every player's device_uuid, which with the game's client credentials is a
// whole sign-in: only the server's own user may read it. The file is made 0600 before SQLite opens
// it (SQLite gives its -wal and -shm files the main file's mode), and files made readable by an
// earlier server are closed to others.
void KeepPrivate(const std::string& path, bool create) {
    if (create) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat status {};
        if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
            ::chmod(file.c_str(), status.st_mode & 0700);
    }
}

} // namespace

// Owns one compiled statement. Parameter indexes count from 1 and column indexes from 0, as in
// SQLite. Fail never returns, so Step needs no value after it.
class SqliteConnection::CachedStatement final : public PreparedStatement {
public:
    CachedStatement(sqlite3_stmt* stmt, SqliteConnection& connection)
        : _stmt(stmt), _connection(connection) {}
    ~CachedStatement() override { sqlite3_finalize(_stmt); }

    void Bind(int index, std::int64_t value) override {
        if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
            _connection.Fail("bind");
    }
    void Bind(int index, double value) override {
        if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK)
            _connection.Fail("bind");
    }
    void Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
        // Step. The length is passed because a string_view need not end in a zero byte.
        if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            _connection.Fail("bind");
    }
    void BindNull(int index) override {
        if (sqlite3_bind_null(_stmt, index) != SQLITE_OK)
            _connection.Fail("bind");
    }
    bool Step() override {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        _connection.Fail("step");
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(_stmt, column); }
    double Real(int column) const override { return sqlite3_column_double(_stmt, column); }
    bool IsNull(int column) const override { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        // SQL NULL reads as an empty string; IsNull tells the two apart.
        if (text == nullptr)
            return {};
        // The byte count is asked for after sqlite3_column_text, which may convert the value to
        // UTF-8 and so change its length.
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
    }
    void Reset() override {
        sqlite3_reset(_stmt);
        // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise the next
        // use could inherit an old parameter.
        sqlite3_clear_bindings(_stmt);
    }
    void RunAndCommit() override {
        // If a step throws, Commit is not reached and the transaction stays open for Rollback.
        while (Step()) {
        }
        sqlite3_reset(_stmt); // a finished statement holds no lock into the commit
        _connection.Commit();
    }

private:
    sqlite3_stmt* _stmt;
    SqliteConnection& _connection;
};

SqliteConnection::SqliteConnection(const std::string& path, std::mutex* writeLock, OpenMode mode)
    : _writeLock(writeLock) {
    if (mode == OpenMode::CreateIfMissing)
        KeepPrivate(path, true);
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

SqliteConnection::~SqliteConnection() {
    _cache.clear(); // finalizes every statement before the database is closed
    sqlite3_close(_db);
}

PreparedStatement& SqliteConnection::PrepareCached(std::string_view sql) {
    auto found = _cache.find(sql);
    if (found == _cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            Fail("prepare");
        found = _cache.emplace(std::string(sql), std::make_unique<CachedStatement>(stmt, *this)).first;
    }
    return *found->second;
}

void SqliteConnection::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("sqlite exec: ") + message);
    }
}

int SqliteConnection::Changes() const {
    return sqlite3_changes(_db);
}

void SqliteConnection::Fail(const char* what) const {
    // The message is the connection's latest error, so call this before any other SQLite call on
    // it.
    throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(_db));
}

void SqliteConnection::BeginRead() {
    if (_reading || _writer)
        return;
    Prepare("BEGIN DEFERRED").Run(); // the read lock comes with the first read
    _reading = true;
}

void SqliteConnection::EndRead() noexcept {
    if (!_reading)
        return;
    _reading = false;
    try {
        Prepare("COMMIT").Run();
    } catch (...) {
        // Nothing was written; a read transaction SQLite ended itself needs no ending.
    }
}

void SqliteConnection::Begin() {
    EndRead();
    std::unique_lock<std::mutex> writer;
    if (_writeLock)
        writer = std::unique_lock(*_writeLock);
    Prepare("BEGIN IMMEDIATE").Run();
    _writer = std::move(writer);
}

void SqliteConnection::Commit() {
    // A failed COMMIT throws with the mutex still held; Rollback then releases it.
    Prepare("COMMIT").Run();
    if (_writer)
        _writer.unlock();
}

void SqliteConnection::Rollback() noexcept {
    try {
        Prepare("ROLLBACK").Run();
    } catch (...) {
        // The transaction was already ended by SQLite itself (for example after a full disk).
    }
    if (_writer)
        _writer.unlock();
}

int SqliteConnection::SchemaVersion() {
    auto statement = Prepare("PRAGMA user_version");
    // A database whose version was never set reports 0.
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

void SqliteConnection::SetSchemaVersion(int version) {
    // PRAGMA takes no bound parameters; the value is this program's own number.
    Execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace idlerig::devserver
