// PostgreSQL going away under a running server: connections the database ended (as a restart does)
// are replaced without failing a request, work is run again only when nothing of it was committed,
// and a database that stays away gets a clean 503 with the protocol's error body until it is back.

#include "ServerFixture.h"

#include <chrono>

namespace idlerig::devserver::test {
namespace {

class DatabaseFaultsTest : public ServerFixture {
protected:
    // Ends every connection to the test's database but the caller's, as a restart of PostgreSQL does.
    void EndServerConnections() {
        PostgresConnection(DatabaseAddress())
            .Execute("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    }

    // Renames the test's database while no one is connected to it (ended first), so that it is away.
    void Rename(const std::string& from, const std::string& to) {
        PostgresConnection cluster(TestDatabase::ClusterAddress());
        for (int attempt = 0;; ++attempt) {
            cluster.Execute("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = '" +
                            from + "'");
            try {
                cluster.Execute("ALTER DATABASE " + from + " RENAME TO " + to);
                return;
            } catch (const std::exception&) {
                if (attempt == 20) // someone keeps connecting (autovacuum): give up
                    throw;
            }
        }
    }
};

TEST_F(DatabaseFaultsTest, ConnectionsTheDatabaseEndedAreReplacedWithoutFailingARequest) {
    config.threads = 4;
    StartServer();
    const std::string token = SignIn("restart-device");
    OpenConnections(8); // the pool keeps several connections
    EndServerConnections();

    for (const int status : Race(8, [&] { return Get("/api/v2/users/me", token); }))
        EXPECT_EQ(status, 200);
    EXPECT_EQ(Put("/api/v2/users/default/state", token, GameSave().Btc(2.5F, 1).Form()).status, 200);
    EXPECT_EQ(Get("/healthz").status, 200);
}

// Database::Run on a connection that breaks in the middle of the work: run again on a fresh
// connection when nothing was committed yet, never when a commit was sent (it may have taken effect).
TEST_F(DatabaseFaultsTest, WorkRunsAgainOnAFreshConnectionOnlyWhenNothingOfItWasCommitted) {
    for (const bool committedFirst : {false, true}) {
        SCOPED_TRACE(committedFirst ? "a commit before the break" : "nothing committed");
        Database database(DatabaseAddress());
        int attempts = 0;
        auto work = [&](Connection& connection) {
            ++attempts;
            if (attempts == 1) {
                if (committedFirst) {
                    Transaction transaction(connection);
                    connection.Prepare("UPDATE users SET points = points + 1 WHERE id = 0").Run();
                    transaction.Commit();
                }
                auto pid = connection.Prepare("SELECT pg_backend_pid()");
                ASSERT_TRUE(pid.Step());
                PostgresConnection(DatabaseAddress())
                    .Execute("SELECT pg_terminate_backend(" + std::to_string(pid.Int(0)) + ", 5000)");
            }
            auto count = connection.Prepare("SELECT count(*) FROM users");
            ASSERT_TRUE(count.Step());
        };
        if (committedFirst) {
            EXPECT_THROW(database.Run(work), DatabaseUnavailable);
            EXPECT_EQ(attempts, 1);
        } else {
            EXPECT_NO_THROW(database.Run(work));
            EXPECT_EQ(attempts, 2);
        }
    }
}

TEST_F(DatabaseFaultsTest, ADatabaseThatStaysAwayGetsACleanUnavailableReplyUntilItIsBack) {
    config.databaseWaitSeconds = 0.5;
    StartServer();
    const std::string token = SignIn("away-device");
    const std::string name = database->Name();
    Rename(name, name + "_away");

    // Health stays 200 for as long as requests wait for the database, then turns 503.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Reply health = Get("/healthz");
    while (health.status == 200 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        health = Get("/healthz");
    }
    for (const Reply& reply : {health, Get("/api/v2/users/me", token),
                               Put("/api/v2/users/default/state", token, GameSave().Form())}) {
        EXPECT_EQ(reply.status, 503) << reply.body;
        EXPECT_EQ(reply.ErrorType(), "server_unavailable") << reply.body;
        EXPECT_TRUE(reply.Json().contains("reason") && reply.Json().contains("message")) << reply.body;
    }

    Rename(name + "_away", name);
    EXPECT_EQ(Get("/healthz").status, 200);
    EXPECT_EQ(Get("/api/v2/users/me", token).status, 200);
}

} // namespace
} // namespace idlerig::devserver::test
