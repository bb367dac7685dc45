#pragma once
// A connection to the server's SQLite database file (WAL mode), with its prepared statements cached by
// their text. Write transactions take the file's write lock up front (BEGIN IMMEDIATE), so two racing
// writers, of this process or another, are serialised instead of failing; within one process they
// queue on a mutex first instead of sleeping in SQLite's busy handler. With every write transaction
// alone on the file, a transaction's reads are never overtaken by another's writes: Lock() has
// nothing more to do.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace idlerig::devserver {

class SqliteConnection final : public Connection {
public:
    // writeLock, when given, is held by every transaction on this connection.
    explicit SqliteConnection(const std::string& path, std::mutex* writeLock = nullptr,
                              OpenMode mode = OpenMode::CreateIfMissing);
    ~SqliteConnection() override;

    DatabaseKind Kind() const override { return DatabaseKind::Sqlite; }
    void Execute(const std::string& sql) override;
    int Changes() const override;
    void BeginRead() override;
    void EndRead() noexcept override;
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    void Lock(LockKey, LockMode) override {}
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    bool IsUsable() const override { return true; }
    std::uint64_t CommitsSent() const override { return 0; } // a file never goes away mid-request

    [[noreturn]] void Fail(const char* what) const;

protected:
    PreparedStatement& PrepareCached(std::string_view sql) override;

private:
    class CachedStatement;

    sqlite3* _db = nullptr;
    std::mutex* _writeLock = nullptr;
    std::unique_lock<std::mutex> _writer;
    bool _reading = false; // a read transaction is open
    // Found by the text as given, without making a string of it for every statement.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>, TextHash, std::equal_to<>> _cache;
};

} // namespace idlerig::devserver
