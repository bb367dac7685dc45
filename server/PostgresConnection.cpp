/*
 * Runs SQL over one libpq connection and turns its failures into exceptions. PrepareCached() keeps
 * one CachedStatement per SQL text; it is sent at its first Step() or by RunAndCommit() and then
 * serves rows from the answer it holds. Begin() only sets a flag: the next statement, prepared or
 * given to Execute(), takes the flag and carries BEGIN along, while Commit() and Rollback() send
 * nothing if it is still set. The statements share the connection's change count and commit count,
 * and a failed statement ends in Fail(), which chooses between DatabaseUnavailable and a plain
 * runtime error.
 */
#include "server/PostgresConnection.h"

#include "server/DatabaseAddress.h"

#include <libpq-fe.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace idlerig::devserver {
namespace {

// libpq's own notices (such as "there is no transaction in progress") go to the log, not to stderr.
void LogNotice(void*, const char* message) {
    std::string_view text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    spdlog::debug("postgresql: {}", text);
}

// Takes null as empty text, since PQresultErrorField() gives null for a field the answer lacks.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

// One SQL text with its bound values and its latest answer. A use binds, steps through the rows
// and ends with Reset(), which keeps the server-side preparation for the next use.
class PostgresConnection::CachedStatement final : public PreparedStatement {
public:
    // Each parameter starts as null, so one that is left unbound is sent as NULL.
    CachedStatement(PostgresConnection& connection, std::string name, std::string sql, int parameters)
        : _connection(connection), _name(std::move(name)), _sql(std::move(sql)),
          _values(static_cast<std::size_t>(parameters)), _isNull(static_cast<std::size_t>(parameters), true) {
    }
    ~CachedStatement() override { PQclear(_result); }

    void Bind(int index, std::int64_t value) override { Set(index, std::to_string(value)); }
    void Bind(int index, double value) override {
        char text[32];
        // 0.1 becomes "0.1" and reads back as the same double. The longest such text has 24
        // characters, so the buffer suffices.
        const auto end = std::to_chars(text, text + sizeof text, value).ptr; // shortest exact form
        Set(index, std::string(text, end));
    }
    void Bind(int index, std::string_view text) override { Set(index, std::string(text)); }
    void BindNull(int index) override {
        CheckIndex(index);
        // The old text stays in _values; the flag alone makes Execute() send a null pointer.
        _isNull[static_cast<std::size_t>(index - 1)] = true;
    }

    // The first call sends the statement and moves _row from -1 to 0, so an answer without rows
    // gives false at once. Later calls only advance within the held answer; the statement runs
    // again only after Reset().
    bool Step() override {
        if (!_result)
            Execute();
        return ++_row < _rows;
    }

    std::int64_t Int(int column) const override {
        const char* text = Value(column);
        // PostgreSQL writes booleans as "t" and "f" in text form; they read as 1 and 0.
        if (text[0] == 't' && text[1] == '\0')
            return 1;
        if (text[0] == 'f' && text[1] == '\0')
            return 0;
        std::int64_t value = 0;
        const auto end = text + std::strlen(text);
        // The whole text must be consumed: "12.5" stops at the point and throws. So does a NULL
        // column, whose text is empty; ask IsNull() first where one can occur.
        if (const auto parsed = std::from_chars(text, end, value);
            parsed.ec != std::errc() || parsed.ptr != end)
            throw std::runtime_error("postgresql: column " + std::to_string(column) + " is not an integer");
        return value;
    }
    double Real(int column) const override {
        const char* text = Value(column);
        double value = 0;
        const auto end = text + std::strlen(text);
        if (const auto parsed = std::from_chars(text, end, value);
            parsed.ec != std::errc() || parsed.ptr != end)
            throw std::runtime_error("postgresql: column " + std::to_string(column) + " is not a number");
        return value;
    }
    std::string Text(int column) const override {
        const char* text = Value(column);
        // A NULL column gives an empty string here, so only IsNull() tells the two apart.
        return std::string(text, static_cast<std::size_t>(PQgetlength(_result, _row, column)));
    }
    bool IsNull(int column) const override {
        // Called for its range check alone; the text is not needed.
        Value(column);
        return PQgetisnull(_result, _row, column) != 0;
    }

    // Frees the answer and makes the parameters null again, so no value leaks from one use into
    // the next. _prepared stays set because the server still knows the statement.
    void Reset() override {
        PQclear(_result);
        _result = nullptr;
        _rows = 0;
        _row = -1;
        std::fill(_isNull.begin(), _isNull.end(), true);
    }

    void RunAndCommit() override {
        // Sends the statement and COMMIT together, so the caller must not call Commit()
        // afterwards.
        Execute(true);
        Reset();
    }

private:
    // Parameters count from 1, as in the SQL, while the vectors count from 0. Columns count from
    // 0.
    void CheckIndex(int index) const {
        if (index < 1 || static_cast<std::size_t>(index) > _values.size())
            throw std::out_of_range("postgresql: no parameter " + std::to_string(index));
    }
    void Set(int index, std::string value) {
        CheckIndex(index);
        _values[static_cast<std::size_t>(index - 1)] = std::move(value);
        _isNull[static_cast<std::size_t>(index - 1)] = false;
    }
    // The returned text belongs to _result and is valid until Reset() or the destructor clears it.
    // Before the first Step() and after the last row it throws.
    const char* Value(int column) const {
        if (!_result || _row < 0 || _row >= _rows || column < 0 || column >= PQnfields(_result))
            throw std::out_of_range("postgresql: no column " + std::to_string(column) + " in this row");
        return PQgetvalue(_result, _row, column);
    }

    // Runs the statement; with `commit`, the transaction's COMMIT goes with it.
    void Execute(bool commit = false) {
        PGconn* conn = _connection._conn;
        const int count = static_cast<int>(_values.size());
        // These pointers refer to the strings in _values, which must stay unchanged until the
        // statement has been sent.
        std::vector<const char*> values(_values.size());
        for (std::size_t i = 0; i < _values.size(); ++i)
            values[i] = _isNull[i] ? nullptr : _values[i].c_str();
        // The flag is cleared before anything is sent, so that after a failure Rollback() sends a
        // real ROLLBACK instead of taking the transaction for one that never began.
        const bool begin = std::exchange(_connection._beginPending, false);
        const bool unnamed = _connection._unnamed;
        // A commit, or a statement outside a transaction that may write, is counted before it is sent:
        // once sent, whether it took effect is unknown until its answer comes.
        if (commit || (!begin && PQtransactionStatus(conn) == PQTRANS_IDLE && !IsRead()))
            ++_connection._commitsSent;
        Result result(nullptr, PQclear);
        Result committed(nullptr, PQclear);
        // Without a BEGIN, a PREPARE or a COMMIT to carry, a single call is already one round trip
        // and needs no pipeline.
        if (!begin && !commit && unnamed) {
            result.reset(
                PQexecParams(conn, _sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
        } else if (!begin && _prepared && !commit) {
            result.reset(PQexecPrepared(conn, _name.c_str(), count, values.data(), nullptr, nullptr, 0));
        } else if (unnamed) {
            // In one round trip: the transaction's BEGIN as far as it is due, the statement and the
            // transaction's COMMIT as far as it is due.
            std::vector<Result> results = _connection.Pipeline([&] {
                return (!begin ||
                        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)) &&
                       PQsendQueryParams(conn, _sql.c_str(), count, nullptr, values.data(), nullptr, nullptr,
                                         0) &&
                       (!commit ||
                        PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0));
            });
            // With both BEGIN and COMMIT due there are three answers: BEGIN at 0, the statement at
            // 1, COMMIT at 2.
            const std::size_t statement = begin ? 1 : 0;
            if (results.size() != statement + (commit ? 2 : 1))
                _connection.Fail("pipeline", nullptr);
            // BEGIN is checked first, because after its failure the statement's own answer would
            // only say that the pipeline was aborted.
            if (begin && PQresultStatus(results[0].get()) != PGRES_COMMAND_OK)
                _connection.Fail("begin", results[0].get());
            result = std::move(results[statement]);
            if (commit)
                committed = std::move(results.back());
        } else {
            // In one round trip: the transaction's BEGIN, the statement's first PREPARE, the statement
            // and the transaction's COMMIT, each as far as it is due.
            std::vector<Result> results = _connection.Pipeline([&] {
                return (!begin ||
                        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)) &&
                       (_prepared || PQsendPrepare(conn, _name.c_str(), _sql.c_str(), count, nullptr)) &&
                       PQsendQueryPrepared(conn, _name.c_str(), count, values.data(), nullptr, nullptr, 0) &&
                       (!commit ||
                        PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0));
            });
            // On a first use with BEGIN and COMMIT due, the statement's answer is at 2, after
            // BEGIN and PREPARE, and four answers are expected. Once prepared, it is at 1 of
            // three.
            const std::size_t statement = (begin ? 1 : 0) + (_prepared ? 0 : 1);
            if (results.size() != statement + (commit ? 2 : 1))
                _connection.Fail("pipeline", nullptr);
            for (std::size_t i = 0; i < statement; ++i)
                if (PQresultStatus(results[i].get()) != PGRES_COMMAND_OK)
                    _connection.Fail(i == 0 && begin ? "begin" : "prepare", results[i].get());
            // Set before the statement itself is checked: a prepared statement outlives a failed
            // or rolled back transaction, and preparing the same name again would be an error.
            _prepared = true;
            result = std::move(results[statement]);
            if (commit)
                committed = std::move(results.back());
        }
        // The statement comes before the commit, so that its own error is reported and not the
        // aborted COMMIT that follows from it.
        Check(result.get());
        if (commit)
            _connection.CheckCommitted(committed.get());
        _rows = PQresultStatus(result.get()) == PGRES_TUPLES_OK ? PQntuples(result.get()) : 0;
        _row = -1;
        // Ownership moves to _result only after the checks have passed; when one throws, the local
        // handles free the answers.
        _result = result.release();
    }

    // Text that starts otherwise, such as a WITH query or lower-case SQL, counts as a possible
    // write, so the commit count may be too high.
    bool IsRead() const { return _sql.compare(0, 6, "SELECT") == 0; }

    // Throws for a failed statement; keeps the rows changed by a write.
    void Check(const PGresult* result) const {
        auto* answer = const_cast<PGresult*>(result);
        const ExecStatusType status = PQresultStatus(answer);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            _connection.Fail("statement", result);
        // "UPDATE 3" sets the count to 3, and a command without a row count sets it to 0. A SELECT
        // leaves the count of the write before it in place.
        if (std::strncmp(PQcmdStatus(answer), "SELECT", 6) != 0)
            _connection._changes = std::atoi(PQcmdTuples(answer));
    }

    PostgresConnection& _connection;
    std::string _name;
    std::string _sql;
    std::vector<std::string> _values;
    std::vector<bool> _isNull;
    bool _prepared = false;
    PGresult* _result = nullptr;
    int _rows = 0;
    int _row = -1;
};

PostgresConnection::PostgresConnection(const std::string& address, bool transactionPooling)
    : _address(address), _unnamed(transactionPooling) {
    // The address comes last, so that what it says wins over these defaults. The encoding goes with
    // the connection's start rather than as a SET, which a pooler would not keep.
    const char* keywords[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
    const char* values[] = {"5", "UTF8", address.c_str(), nullptr};
    // The last argument, 1, lets libpq expand the address given as dbname into its separate
    // settings.
    _conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(_conn) != CONNECTION_OK) {
        // The message is copied before PQfinish() frees it. The connection is closed by hand here
        // because a constructor that throws gets no destructor call.
        const std::string message = WithoutSecrets(Trimmed(PQerrorMessage(_conn)), address);
        PQfinish(_conn);
        throw std::runtime_error("cannot connect to database " + MaskedAddress(address) + ": " + message);
    }
    PQsetNoticeProcessor(_conn, LogNotice, nullptr);
    // The address can override the encoding asked for above, so what the server reports is what
    // counts.
    const char* encoding = PQparameterStatus(_conn, "client_encoding");
    if (!encoding || std::strcmp(encoding, "UTF8") != 0) {
        PQfinish(_conn);
        throw std::runtime_error("database " + MaskedAddress(address) + " does not take UTF-8 text");
    }
}

PostgresConnection::~PostgresConnection() {
    // The statements refer to this connection, so they and their answers go before it is closed.
    _cache.clear();
    PQfinish(_conn);
}

void PostgresConnection::Fail(const char* what, const PGresult* result) const {
    // The primary message and the SQLSTATE only: details and hints may quote row values.
    std::string message;
    if (result) {
        message = Trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        if (const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            message += std::string(" (SQLSTATE ") + state + ")";
    }
    // With no answer, or one without a message, the connection's own error text is used, as when
    // the link broke while sending.
    if (message.empty())
        message = Trimmed(PQerrorMessage(_conn));
    message = std::string("postgresql ") + what + ": " + WithoutSecrets(message, _address);
    // Class 08 is a connection failure; 57P01-57P03: the database is shutting down or starting up
    // (it closes the connection after saying so).
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool ending = state && (std::strncmp(state, "08", 2) == 0 || std::strcmp(state, "57P01") == 0 ||
                                  std::strcmp(state, "57P02") == 0 || std::strcmp(state, "57P03") == 0);
    if (ending || PQstatus(_conn) != CONNECTION_OK) {
        // Fail() is const so that const checks can call it. The flag makes IsUsable() refuse the
        // connection even while libpq still reports it as open.
        const_cast<PostgresConnection*>(this)->_lost = true;
        throw DatabaseUnavailable(message);
    }
    throw std::runtime_error(message);
}

// "a = ?2 AND b = ?" becomes "a = $2 AND b = $3" with a count of 3. A number used twice is one
// parameter, bound once.
std::string PostgresConnection::NumberedParameters(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote needs no special case: 'it''s' is copied as two quoted pieces side
            // by side. Without a closing quote the rest is copied unchanged.
            const std::size_t close = sql.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? sql.size() : close + 1;
            out.append(sql.substr(i, end - i));
            i = end - 1;
        } else if (c == '?') {
            std::size_t digits = i + 1;
            while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9')
                ++digits;
            // A bare ? takes the number after the highest so far, as in SQLite.
            const int number =
                digits > i + 1 ? std::stoi(std::string(sql.substr(i + 1, digits - i - 1))) : count + 1;
            count = std::max(count, number);
            out += '$';
            out += std::to_string(number);
            i = digits - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Calls with the same text get the same object, bindings and answer included, so one use must end
// before the next begins. Nothing is sent here; the server first sees the statement when it is
// executed.
PreparedStatement& PostgresConnection::PrepareCached(std::string_view sql) {
    auto found = _cache.find(std::string(sql));
    if (found == _cache.end()) {
        int count = 0;
        std::string numbered = NumberedParameters(sql, count);
        std::string name = std::to_string(++_statements);
        name.insert(name.begin(), 's');
        auto statement =
            std::make_unique<CachedStatement>(*this, std::move(name), std::move(numbered), count);
        found = _cache.emplace(std::string(sql), std::move(statement)).first;
    }
    return *found->second;
}

std::vector<PostgresConnection::Result> PostgresConnection::Pipeline(const std::function<bool()>& send) {
    if (!PQenterPipelineMode(_conn))
        Fail("pipeline", nullptr);
    // The sync marks the end of the batch; the loop below relies on it to know when to stop
    // reading.
    const bool sent = send() && PQpipelineSync(_conn);
    // Every query's result (each followed by a null), up to the sync; a query after a failed one
    // reports PGRES_PIPELINE_ABORTED.
    std::vector<Result> results;
    while (sent) {
        Result result(PQgetResult(_conn), PQclear);
        if (!result) {
            // A null normally just separates two queries' answers. On a broken connection nulls
            // would keep coming and the sync would never arrive, so the loop has to end here.
            if (PQstatus(_conn) != CONNECTION_OK)
                break;
            continue;
        }
        if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
            break;
        results.push_back(std::move(result));
    }
    // Left before any throw, because PQexec(), which Commit() and Rollback() use, does not work in
    // pipeline mode.
    PQexitPipelineMode(_conn);
    if (!sent || results.empty())
        Fail("pipeline", nullptr);
    return results;
}

void PostgresConnection::Execute(const std::string& sql) {
    // Statements without parameters go as one simple query, the transaction's BEGIN in front.
    const bool begin = std::exchange(_beginPending, false);
    // Outside a transaction the SQL commits by itself, so it is counted whatever it does. With
    // BEGIN in front, the later COMMIT is counted instead.
    if (!begin && PQtransactionStatus(_conn) == PQTRANS_IDLE)
        ++_commitsSent;
    // PQexec() returns the last command's answer, or the error that stopped the batch, so a
    // failure in any part is seen. Changes() is not updated on this path.
    const Result result(PQexec(_conn, (begin ? "BEGIN; " + sql : sql).c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail("exec", result.get());
}

void PostgresConnection::Begin() {
    _beginPending = true; // sent with the transaction's first statement
}

void PostgresConnection::Commit() {
    if (std::exchange(_beginPending, false))
        return; // nothing was run
    ++_commitsSent;
    const Result result(PQexec(_conn, "COMMIT"), PQclear);
    CheckCommitted(result.get());
}

void PostgresConnection::CheckCommitted(const pg_result* result) const {
    // A transaction that failed answers COMMIT with ROLLBACK: that is a failed commit too.
    auto* answer = const_cast<PGresult*>(result);
    // A missing answer counts as failed too: PQresultStatus() reports a fatal error for null, and
    // the text is then not looked at.
    if (PQresultStatus(answer) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(answer), "COMMIT") != 0)
        Fail("commit", result);
}

void PostgresConnection::Rollback() noexcept {
    if (std::exchange(_beginPending, false))
        return;
    // The answer is dropped, since nothing may be thrown here. On a broken connection the server
    // ends the transaction itself.
    PQclear(PQexec(_conn, "ROLLBACK"));
}

// Waits until the lock is granted. PostgreSQL releases it when the transaction ends, so it must be
// taken between Begin() and Commit(); outside a transaction it would be gone as soon as the
// statement finished.
void PostgresConnection::Lock(LockKey key, LockMode mode) {
    auto lock = Prepare(mode == LockMode::Exclusive ? "SELECT pg_advisory_xact_lock(?1, ?2)"
                                                    : "SELECT pg_advisory_xact_lock_shared(?1, ?2)");
    lock.Bind(1, key.space).Bind(2, key.id).Run();
}

int PostgresConnection::SchemaVersion() {
    {
        // Selecting from a table that does not exist would fail and abort a surrounding
        // transaction; to_regclass() gives NULL instead.
        auto exists = Prepare("SELECT CASE WHEN to_regclass('schema_version') IS NULL THEN 0 ELSE 1 END");
        if (!exists.Step() || exists.Int(0) == 0)
            return 0;
    }
    auto version = Prepare("SELECT version FROM schema_version");
    // An existing table without a row also counts as version 0.
    return version.Step() ? static_cast<int>(version.Int(0)) : 0;
}

// Replacing the row keeps the table at a single one. Run it inside a transaction: otherwise each
// step commits alone, and a stop after the DELETE would leave the version reading as 0.
void PostgresConnection::SetSchemaVersion(int version) {
    Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Prepare("DELETE FROM schema_version").Run();
    Prepare("INSERT INTO schema_version (version) VALUES (?)").Bind(1, version).Run();
}

bool PostgresConnection::IsUsable() const {
    // A connection still inside a transaction, even a failed one, is refused as well.
    if (_lost || PQstatus(_conn) != CONNECTION_OK || PQtransactionStatus(_conn) != PQTRANS_IDLE)
        return false;
    // An idle connection has nothing to read unless the database is ending it (a restart sends a
    // last message and closes): read that now, so the connection is dropped before a request uses it.
    pollfd socket{PQsocket(_conn), POLLIN, 0};
    // The zero timeout means this never waits. A hang-up or socket error also gives a positive
    // result, without being asked for.
    if (poll(&socket, 1, 0) > 0) {
        if (PQconsumeInput(_conn) == 0 || PQstatus(_conn) != CONNECTION_OK)
            return false;
        // Notifications are harmless input; they are freed so that they do not pile up in the
        // connection.
        while (PGnotify* notice = PQnotifies(_conn))
            PQfreemem(notice);
    }
    return PQstatus(_conn) == CONNECTION_OK;
}

} // namespace idlerig::devserver
