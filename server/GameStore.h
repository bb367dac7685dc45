#pragma once
// Everything the development server keeps and decides, without HTTP: the database and the parts
// that work on it (accounts, saved states, boosters, contests, purchases, banners, devices) and
// the price feed. The HTTP routes and the admin command line both work through one of these.
// Thread-safe: each caller leases its own database connection. Several GameStores, in one process or
// many, may work on one PostgreSQL database at once: nothing they decide is kept in process memory.

#include <filesystem>
#include <memory>
#include <string>

#include "server/Accounts.h"
#include "server/Banners.h"
#include "server/Boosters.h"
#include "server/Contests.h"
#include "server/Database.h"
#include "server/Devices.h"
#include "server/Messages.h"
#include "server/PriceFeed.h"
#include "server/Purchases.h"
#include "server/SaveStates.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"

namespace idlerig::devserver {

class GameStore {
public:
    // Opens (and migrates) the database at databaseAddress (a SQLite file or a postgresql:// address,
    // see Database.h) and takes the configured banners into it.
    GameStore(ServerConfig config, const std::string& databaseAddress,
              std::shared_ptr<const IServerClock> clock, OpenMode mode = OpenMode::CreateIfMissing);
    GameStore(const GameStore&) = delete;
    GameStore& operator=(const GameStore&) = delete;

    // The user record reply of a user: user, owned boosters of the current state, current contest.
    messages::Json UserResponse(Connection& connection, std::int64_t userId);

    const ServerConfig& Config() const { return _config; }
    const IServerClock& Clock() const { return *_clock; }

private:
    ServerConfig _config;
    std::shared_ptr<const IServerClock> _clock;

public:
    Database database;
    Accounts accounts;
    SaveStates states;
    Boosters boosters;
    Contests contests;
    Purchases purchases;
    Banners banners;
    Devices devices;
    PriceFeed priceFeed;
};

// The game's data folder, shared with the server: $IDLERIG_DATA_DIR, else $XDG_DATA_HOME/idlerig,
// else ~/.local/share/idlerig. Not created here.
std::filesystem::path DefaultDataFolder();
// The database file used when none is given: devserver.sqlite3 in the data folder.
std::string DefaultDatabasePath();

} // namespace idlerig::devserver
