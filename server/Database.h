#pragma once
// The server's storage: a pool of connections to one database, shared by the request threads (each
// thread leases one connection for the length of a request), behind one interface with two backends:
//   - SQLite (SqliteConnection.h): a file path; one file in WAL mode on this machine.
//   - PostgreSQL (PostgresConnection.h): a postgresql:// (or postgres://) address; any number of server
//     processes on any number of machines share it.
// Both run the same SQL, written in the dialect they share: parameters as ? or ?N (1-based), INSERT ...
// ON CONFLICT, RETURNING id, integers for truth values. SQL texts are constants of this program;
// values from requests only ever reach the database as bound parameters. The schema is created and
// migrated by MigrateSchema() (see Schema.h) when the database is opened.
//
// Rules that span requests hold across processes through the database alone: every write runs in a
// Transaction, conditional updates and unique keys decide races, and a transaction that reads before
// it writes first takes the lock of what it decides on (Transaction::Lock).
//
// PostgreSQL may go away and come back (a restart, a failover): a pooled connection found broken is
// dropped and a new one opened, waiting up to DatabaseSettings::waitSeconds for the database; what
// still cannot reach it throws DatabaseUnavailable. Database::Run() runs a piece of work once more on
// a fresh connection when its connection broke before anything of it was committed.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig::devserver {

enum class DatabaseKind { Sqlite, Postgres };

// The database cannot be reached: it is down, restarting, or a connection broke mid-request.
class DatabaseUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DatabaseSettings {
    // A request that finds the database unreachable keeps trying to connect for this long (a restart
    // takes a moment), then gets DatabaseUnavailable.
    double waitSeconds = 5;
    // PostgreSQL behind a pooler in transaction mode (PgBouncer's pool_mode = transaction): every
    // statement is sent unnamed, since a server connection is shared between clients from one
    // transaction to the next and a named prepared statement may be missing or another's there.
    bool transactionPooling = false;
};

// Whether opening a database may create it (a SQLite file; a PostgreSQL database must exist).
enum class OpenMode { CreateIfMissing, ExistingOnly };

// A backend's prepared statement, cached by its connection. Bind indexes are 1-based, columns 0-based.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, double value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0; // runs the statement on the first call; true while a row is available
    virtual std::int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    virtual void Reset() = 0; // ready to run again, bindings cleared
    // Runs the statement (its rows unread) as the last of its connection's transaction and commits
    // the transaction; PostgreSQL sends both in one round trip.
    virtual void RunAndCommit() = 0;
};

// One prepared statement in use: bind parameters, step through rows, read columns. Resets the cached
// statement when it goes out of scope, so it can be used again.
class Statement {
public:
    explicit Statement(PreparedStatement& prepared) : _prepared(prepared) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { _prepared.Reset(); }

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& BindNull(int index);

    bool Step() { return _prepared.Step(); }          // true while a row is available
    void Run();                                       // runs a statement whose rows are not read
    void RunAndCommit() { _prepared.RunAndCommit(); } // see Transaction::Commit(Statement&)

    std::int64_t Int(int column) const { return _prepared.Int(column); }
    double Real(int column) const { return _prepared.Real(column); }
    std::string Text(int column) const { return _prepared.Text(column); }
    bool IsNull(int column) const { return _prepared.IsNull(column); }

private:
    PreparedStatement& _prepared;
};

// What a transaction may lock besides the rows it writes: every transaction that locks the same key,
// in any process, waits for the holder's transaction to end.
struct LockKey {
    std::int32_t space = 0;
    std::int32_t id = 0;

    static LockKey Schema() { return {1, 0}; }   // migrating the schema
    static LockKey Contests() { return {2, 0}; } // starting, finishing and joining contests
    static LockKey User(std::int64_t userId) { return {3, static_cast<std::int32_t>(userId)}; }
};

// Exclusive: one holder at a time. Shared: any number of shared holders, but never beside an exclusive one.
enum class LockMode { Exclusive, Shared };

// One connection to the database, used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;

    virtual DatabaseKind Kind() const = 0;
    Statement Prepare(std::string_view sql) { return Statement(PrepareCached(sql)); } // cached by its text
    virtual void Execute(const std::string& sql) = 0; // statements without parameters or rows (schema)
    virtual int Changes() const = 0;                  // rows changed by the last statement

    // A read transaction, through ReadTransaction: the statements until EndRead read one snapshot and
    // take the database's read lock once instead of once each. A write transaction begun meanwhile
    // ends it first, so its reads and writes and those after it see every commit. Nothing by default
    // (PostgreSQL reads are cheap on their own).
    virtual void BeginRead() {}
    virtual void EndRead() noexcept {}

    // Transaction control, through Transaction.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    virtual void Lock(LockKey key, LockMode mode) = 0; // held until the transaction ends

    // The schema version kept in the database (0 for a new one); set inside the migrating transaction.
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;

    // False once the connection is broken (the database went away): it is then dropped, not pooled.
    // On PostgreSQL this also notices, without a round trip, a connection the database has closed.
    virtual bool IsUsable() const = 0;
    // How many commits this connection has sent (statements outside a transaction that may write
    // count too), whether or not their outcome came back: work whose connection broke may be run
    // again only while this has not moved.
    virtual std::uint64_t CommitsSent() const = 0;

protected:
    virtual PreparedStatement& PrepareCached(std::string_view sql) = 0;
};

// A write transaction on one connection, rolled back when it goes out of scope without Commit(). Every
// write of the server goes through one. SQLite runs one write transaction at a time for the whole
// file; PostgreSQL runs them side by side (read committed), so one that decides on what it read first
// takes the lock of that decision.
class Transaction {
public:
    explicit Transaction(Connection& connection) : _connection(connection) { _connection.Begin(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (!_done)
            _connection.Rollback();
    }
    void Commit() {
        _connection.Commit();
        _done = true;
    }
    // Runs `last` (its rows unread) as the transaction's last statement, then commits.
    void Commit(Statement& last) {
        last.RunAndCommit();
        _done = true;
    }
    void Lock(LockKey key, LockMode mode = LockMode::Exclusive) { _connection.Lock(key, mode); }

private:
    Connection& _connection;
    bool _done = false;
};

// The reads of one request as one read transaction (see Connection::BeginRead), ended when it goes
// out of scope.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& connection) : _connection(connection) { _connection.BeginRead(); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    ~ReadTransaction() { _connection.EndRead(); }

private:
    Connection& _connection;
};

class Database {
public:
    // Opens the database of `address` (a file path, or a postgresql:// address) and migrates its schema to
    // the current version. Throws std::runtime_error naming the (masked) address when it cannot be opened.
    explicit Database(std::string address, OpenMode mode = OpenMode::CreateIfMissing,
                      DatabaseSettings settings = {});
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

    enum class Wait { ForDatabase, No };
    // A pooled connection (a broken one is dropped) or a new one. Throws DatabaseUnavailable when
    // none can be opened, after waiting for the database up to the settings' time (Wait::No: at once).
    Lease Acquire(Wait wait = Wait::ForDatabase);
    // Runs `work` on a leased connection; when that connection broke (DatabaseUnavailable) before the
    // work sent any commit, runs it once more on a fresh one. `work` must start from scratch each time.
    void Run(const std::function<void(Connection&)>& work);
    DatabaseKind Kind() const { return _kind; }
    // The address as it may be shown (a password in it masked).
    std::string DisplayAddress() const;

    // SQLite only (nothing to do for PostgreSQL): from now on commits do not checkpoint the write-ahead
    // log themselves (which stalls the request that happens to cross the threshold); the owner calls
    // Checkpoint() regularly instead.
    bool NeedsCheckpoints() const { return _kind == DatabaseKind::Sqlite; }
    void UseBackgroundCheckpoints();
    void Checkpoint(); // copies committed pages back into the database file without blocking writers
    int SchemaVersion();

private:
    std::unique_ptr<Connection> Open(OpenMode mode);
    // `answering`: the new connection must also answer a statement (a pooler in front of the
    // database accepts connections while the database itself is away).
    std::unique_ptr<Connection> OpenWaiting(Wait wait, bool answering = false);
    void Release(std::unique_ptr<Connection> connection);

    std::string _address; // may hold a password: never printed as it is
    DatabaseKind _kind;
    DatabaseSettings _settings;
    std::mutex _writeLock; // SQLite: the writers of this process queue here
    std::mutex _mutex;
    std::vector<std::unique_ptr<Connection>> _idle;
    bool _backgroundCheckpoints = false; // guarded by _mutex
};

} // namespace idlerig::devserver
