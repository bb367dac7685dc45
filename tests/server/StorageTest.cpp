/*
 * Tests what outlives a request or a server run: saved states and tokens, file permissions, the
 * schema version, transactions, the admin commands and the loading of the configuration. The
 * database tests share the fixture's fresh database but open it themselves, through a server, a
 * bare Database or a second GameStore beside the running server. The configuration test needs
 * neither server nor database and works on altered copies of the source tree's JSON file.
 */
#include "ServerFixture.h"

#include "server/Admin.h"
#include "server/Schema.h"
#include "server/StoreReceipt.h"

#include <sstream>

#include <sys/stat.h>

namespace idlerig::devserver::test {
namespace {

// Unlike a fixture that starts the server in SetUp, this one leaves it stopped, so a test can
// prepare or open the database first.
class StorageTest : public ServerFixture {};

TEST_F(StorageTest, EverythingSurvivesARestartOnTheSameDatabase) {
    StartServer();
    const std::string token = SignIn("device-a");
    ASSERT_EQ(
        Put("/api/v2/users/default/state", token, GameSave().Btc(4, 2).Line(MinerType::Junkcoin, 8).Form())
            .status,
        200);
    // StartServer() builds the new server before it replaces the old pointer, so without this
    // reset both would have the database open at once.
    server.reset();

    StartServer();
    // The token was issued before the restart and is used without signing in again, so sign-ins
    // must survive as well as states.
    EXPECT_EQ(Get("/api/v2/users/default/state", token).Json()["miners"][0]["rig_count"], 8);
    EXPECT_EQ(Store().database.SchemaVersion(), CurrentSchemaVersion);
}

// Its device_uuids with the game's client credentials sign anyone in: a new database file and its
// write-ahead log are the server's user's alone, and a file an older server left readable is closed.
TEST_F(StorageTest, TheDatabaseFilesAreReadableByTheServersUserOnly) {
    if (TestDatabase::OnPostgres())
        GTEST_SKIP() << "PostgreSQL keeps its own files";
    // Under this mask a file created with the usual 0666 would come out as 0644, so a mode of 0600
    // has to be the server's own doing.
    const mode_t previous = ::umask(022);
    // Returns the permission bits, or 01000 for a missing file. The 0777 mask can never yield that
    // value, so an absent file fails the comparison with 0600.
    auto modeOf = [](const std::string& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 0777 : 01000;
    };
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a readable database left before" : "a new database");
        if (existing) {
            server.reset();
            ::chmod(DatabaseAddress().c_str(), 0644);
        }
        StartServer();
        // The checks run after a write and with the server still up, because SQLite keeps the -wal
        // and -shm files beside the database while it is in use.
        ASSERT_EQ(Put("/api/v2/users/default/state", SignIn("device-a"), GameSave().Btc(4, 2).Form()).status,
                  200);
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(DatabaseAddress() + suffix), 0600u) << suffix;
    }
    ::umask(previous);
}

TEST_F(StorageTest, ADatabaseOfANewerServerIsRefused) {
    {
        // The block closes this database before the next open, which must then find a version one
        // above the current and throw from the constructor.
        Database current(DatabaseAddress());
        auto connection = current.Acquire();
        connection->SetSchemaVersion(CurrentSchemaVersion + 1);
    }
    EXPECT_THROW(Database newer(DatabaseAddress()), std::runtime_error);
}

TEST_F(StorageTest, AFailedStatementUndoesItsWholeTransactionAndLeavesTheConnectionUsable) {
    Database storage(DatabaseAddress());
    // Both passes insert device 'a' twice, so the second insert fails: first when run by itself,
    // then when handed to Commit(). The second pass also needs the first to have left no user
    // behind.
    for (const bool withTheCommit : {false, true}) {
        {
            auto connection = storage.Acquire();
            Transaction transaction(*connection);
            connection->Prepare("INSERT INTO users (device_uuid, created_at) VALUES ('a', 1)").Run();
            auto again = connection->Prepare("INSERT INTO users (device_uuid, created_at) VALUES ('a', 2)");
            if (withTheCommit)
                EXPECT_THROW(transaction.Commit(again), std::runtime_error);
            else
                EXPECT_THROW(again.Run(), std::runtime_error);
        }
        // Leaving the block destroyed the uncommitted transaction and then released the
        // connection. A count of 0 shows that the successful first insert was undone too.
        auto connection = storage.Acquire();
        auto users = connection->Prepare("SELECT COUNT(*) FROM users");
        ASSERT_TRUE(users.Step());
        EXPECT_EQ(users.Int(0), 0) << (withTheCommit ? "sent with the commit" : "before the commit");
    }
}

TEST_F(StorageTest, TheAdminCommandsWorkOnTheDatabaseOfARunningServer) {
    StartServer();
    const std::string token = SignIn("device-a");
    const std::int64_t id = UserId(token);

    // A second store on the same file, as the admin command line opens it next to the server.
    GameStore admin(config, DatabaseAddress(), clock);
    std::ostringstream out;
    Admin commands(admin, out);
    // The grant goes through the second store and is read back over HTTP, so the running server
    // must see changes it did not make itself.
    commands.GrantGems(id, 75);
    EXPECT_EQ(Get("/api/v2/users/me", token).Json()["user"]["points"], 75);
    EXPECT_THROW(commands.GrantGems(id, 0), std::invalid_argument);
    EXPECT_THROW(commands.GrantGems(id + 100, 5), std::exception);

    commands.ListUsers();
    EXPECT_NE(out.str().find("device-a"), std::string::npos);

    // A receipt made by hand with the store simulator's key file, which the server itself never holds.
    const auto keyFile = folder / "store_key.pem";
    // The folder is fresh, so this call creates the key pair; the command refuses a key file that
    // does not exist.
    const auto key = SimulatedStoreKey::LoadOrCreate(keyFile, folder / "store_public_key.pem");
    EXPECT_THROW(commands.MakeReceipt(config.products.front().sku, "order-1", (folder / "none.pem").string()),
                 std::invalid_argument);
    out.str("");
    commands.MakeReceipt(config.products.front().sku, "order-1", keyFile.string());
    // The stream was emptied before the command, so it holds just the receipt; the last character,
    // the line end, is cut off.
    const std::string receipt = out.str().substr(0, out.str().size() - 1);
    EXPECT_TRUE(StoreReceipt::Parse(receipt)->IsSignedBy(key->PublicKeyPem()));
    // The running server was started with the fixture's public key, so it is restarted with the
    // one matching the handmade receipt. The database stays, and the token with it.
    server.reset();
    config.storePublicKey = key->PublicKeyPem();
    StartServer();
    EXPECT_EQ(Post("/api/v2/market/android/buy_product", token,
                   {{"sku", config.products.front().sku}, {"receipt", receipt}})
                  .status,
              200);
}

TEST(ServerConfigTest, AConfigurationWithoutItsSecretsOrWithBadValuesIsRefusedWithTheKey) {
    const auto base = nlohmann::json::parse(std::ifstream(SourceConfigFile()));
    const auto folder = SourceConfigFile().parent_path();
    struct Case {
        const char* name;
        nlohmann::json json;
        const char* mentions;
    };
    auto without = [&](const char* key) {
        auto copy = base;
        copy.erase(key);
        return copy;
    };
    auto changed = [&](const nlohmann::json::json_pointer& pointer, nlohmann::json value) {
        auto copy = base;
        copy[pointer] = std::move(value);
        return copy;
    };
    // Each entry makes one change to a valid configuration and names a piece of text that the
    // error message must contain, so that the message points to the faulty setting.
    const Case cases[] = {
        {"no credentials", without("game_config"), "client credentials"},
        {"no market", without("market"), "market"},
        {"booster id used twice",
         changed("/market/skippers/0/id"_json_pointer, base["market"]["boosters"][0]["id"]), "unique"},
        {"reward of an unknown item", changed("/contest/reward_items/five_x_multiplier"_json_pointer, 999),
         "999"},
        {"bad date", changed("/contest/first_start"_json_pointer, "Monday"), "first_start"},
        {"wrong type", changed("/port"_json_pointer, "three thousand"), "port"},
        {"a port past 65535", changed("/port"_json_pointer, 99999), "port"},
        {"a negative port", changed("/port"_json_pointer, -1), "port"},
        {"a token that never expires", changed("/token_lifetime_seconds"_json_pointer, 0),
         "token_lifetime_seconds"},
        {"a shared receipt key", changed("/store_receipt_key"_json_pointer, "k3y"), "public key"},
        {"a public key file that is not there", changed("/store_public_key_file"_json_pointer, "missing.pem"),
         "missing.pem"},
    };
    // The JSON library's own exceptions do not derive from std::runtime_error, so one that escaped
    // FromJson() would not be caught here and would fail the test.
    for (const auto& c : cases) {
        try {
            ServerConfig::FromJson(c.json, folder);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // The unchanged configuration loads, which ties the refusals above to the single change in
    // each case.
    const ServerConfig loaded = ServerConfig::FromJson(base, folder);
    EXPECT_EQ(loaded.clients.size(), 1u);
    EXPECT_TRUE(loaded.storePublicKey.empty()); // the store's key is made on each machine, never shipped
}

} // namespace
} // namespace idlerig::devserver::test
