#pragma once
// A connection to the server's PostgreSQL database (libpq), with its prepared statements cached by
// their text. The shared SQL's ? and ?N parameters become PostgreSQL's $N; values travel as text and
// PostgreSQL infers their types from the statement. A transaction's BEGIN and a statement's first
// PREPARE travel with the statement in one round trip (libpq's pipeline mode). Transactions run at read
// committed, side by side with those of every other server process; Lock() takes a transaction-level advisory
// lock, which is how a transaction that decides on what it read excludes the others deciding the same thing.
// Error messages never carry the address's password (see DatabaseAddress.h) nor row values.
// A connection that broke (the database restarted, went away, or closed it) throws
// DatabaseUnavailable. With `transactionPooling` statements are sent unnamed, parsed each time (see
// DatabaseSettings); the connection keeps no other session state (its encoding is asked for when it
// connects), so it works through PgBouncer in transaction mode.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Database.h"

struct pg_conn;
struct pg_result;

namespace idlerig::devserver {

class PostgresConnection final : public Connection {
public:
    // Connects to the postgresql:// address; throws std::runtime_error (with the address masked) when
    // the database cannot be reached. Connecting gives up after 5 s unless the address says otherwise.
    explicit PostgresConnection(const std::string& address, bool transactionPooling = false);
    ~PostgresConnection() override;

    DatabaseKind Kind() const override { return DatabaseKind::Postgres; }
    void Execute(const std::string& sql) override;
    int Changes() const override { return _changes; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    void Lock(LockKey key, LockMode mode) override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    bool IsUsable() const override;
    std::uint64_t CommitsSent() const override { return _commitsSent; }

    // The SQL with ? and ?N parameters written as $N (outside quoted text); `count` gets the highest N.
    static std::string NumberedParameters(std::string_view sql, int& count);

protected:
    PreparedStatement& PrepareCached(std::string_view sql) override;

private:
    class CachedStatement;
    friend class CachedStatement;

    using Result = std::unique_ptr<pg_result, void (*)(pg_result*)>;

    [[noreturn]] void Fail(const char* what, const pg_result* result) const;
    void CheckCommitted(const pg_result* commitResult) const; // throws unless the transaction committed
    // Sends what `send` queues (false: sending failed) as one pipeline and returns every result.
    std::vector<Result> Pipeline(const std::function<bool()>& send);

    pg_conn* _conn = nullptr;
    std::string _address; // only to keep its secrets out of messages
    int _changes = 0;
    bool _unnamed = false;          // transaction pooling: no named prepared statements
    bool _lost = false;             // the database ended this connection
    std::uint64_t _commitsSent = 0; // see CommitsSent()
    bool _beginPending = false;     // Begin() was called; BEGIN goes with the next statement
    int _statements = 0;            // names the prepared statements s1, s2, ...
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>> _cache;
};

} // namespace idlerig::devserver
