#pragma once
// The server's SQLite storage: one database file in WAL mode, a pool of connections shared by the
// request threads (each thread leases one connection for the length of a request), prepared
// statements cached per connection, and write transactions that take the write lock up front
// (BEGIN IMMEDIATE) so that two racing requests are serialised instead of failing. SQL texts are
// constants of this program; values from requests only ever reach SQLite as bound parameters.
// The schema is created and migrated by Migrate() (see Schema.h).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace idlerig::devserver {

class Connection;

// One prepared statement in use: bind parameters (1-based), step through rows, read columns
// (0-based). Resets and clears its bindings when it goes out of scope, so the cached statement
// can be used again.
class Statement {
public:
    Statement(sqlite3_stmt* stmt, Connection& connection);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& BindNull(int index);

    bool Step(); // true while a row is available
    void Run();  // steps a statement that returns no rows

    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* _stmt;
    Connection& _connection;
};

// Whether opening a database file may create it.
enum class OpenMode { CreateIfMissing, ExistingOnly };

class Connection {
public:
    // writeLock, when given, is held by every Transaction on this connection: writers of one process
    // queue on it instead of sleeping in SQLite's busy handler (other processes still meet that).
    explicit Connection(const std::string& path, std::mutex* writeLock = nullptr,
                        OpenMode mode = OpenMode::CreateIfMissing);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Statement Prepare(std::string_view sql); // cached by its text
    void Execute(const char* sql);           // statements without parameters (schema, pragmas)
    std::int64_t LastInsertId() const;
    int Changes() const; // rows changed by the last statement
    [[noreturn]] void Fail(const char* what) const;
    std::mutex* WriteLock() const { return _writeLock; }

private:
    sqlite3* _db = nullptr;
    std::mutex* _writeLock = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> _cache;
};

// A write transaction on one connection: BEGIN IMMEDIATE on creation, rolled back when it goes
// out of scope without Commit(). Every write of the server goes through one.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

private:
    std::unique_lock<std::mutex> _writer;
    Connection& _connection;
    bool _done = false;
};

class Database {
public:
    // Opens the file (creating it if needed and allowed) and migrates its schema to the current
    // version. Throws std::runtime_error naming the file when it cannot be opened.
    explicit Database(std::string path, OpenMode mode = OpenMode::CreateIfMissing);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A connection for the caller's exclusive use; it returns to the pool when the lease ends.
    class Lease {
    public:
        Lease(Database& owner, std::unique_ptr<Connection> connection);
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection& operator*() const { return *_connection; }
        Connection* operator->() const { return _connection.get(); }

    private:
        Database* _owner;
        std::unique_ptr<Connection> _connection;
    };

    Lease Acquire();
    const std::string& Path() const { return _path; }

    // From now on commits do not checkpoint the write-ahead log themselves (which stalls the request
    // that happens to cross the threshold); the owner calls Checkpoint() regularly instead.
    void UseBackgroundCheckpoints();
    void Checkpoint(); // copies committed pages back into the database file without blocking writers
    int SchemaVersion();

private:
    void Release(std::unique_ptr<Connection> connection);

    std::string _path;
    std::mutex _writeLock;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Connection>> _idle;
    bool _backgroundCheckpoints = false; // guarded by _mutex
};

} // namespace idlerig::devserver
