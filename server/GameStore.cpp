/*
 * Wires the database, the clock and the settings into the parts that work on them, assembles the
 * user reply from several of those parts, and picks the default place for the database file.
 */
#include "server/GameStore.h"

#include <cstdlib>
#include <filesystem>

namespace idlerig::devserver {

// Members initialise in the header's declaration order, so _config and _clock must stay declared
// above the parts, accounts above boosters, and both above contests. The initialisers read _config
// because the config parameter has already been moved from.
GameStore::GameStore(ServerConfig config, const std::string& databaseAddress,
                     std::shared_ptr<const IServerClock> clock, OpenMode mode)
    : _config(std::move(config)), _clock(std::move(clock)),
      database(databaseAddress, mode, {_config.databaseWaitSeconds, _config.databaseTransactionPooling}),
      accounts({database, _config, *_clock}), states({database, _config, *_clock}),
      boosters({database, _config, *_clock}, accounts),
      contests({database, _config, *_clock}, accounts, boosters),
      purchases({database, _config, *_clock}, accounts), banners({database, _config, *_clock}),
      devices({database, _config, *_clock}), priceFeed(_config.priceFeed) {
    auto connection = database.Acquire();
    banners.Seed(*connection);
}

messages::Json GameStore::UserResponse(Connection& connection, std::int64_t userId) {
    const auto user = accounts.Load(connection, userId);
    // Boosters are looked up for the user's current state only, so the user has to be loaded
    // first.
    const auto owned = boosters.Owned(connection, user.id, user.currentStateName);
    const auto event = contests.Current(connection);
    // Without a current contest there is no id to look up, so the participant stays empty too.
    const auto participant = event ? contests.Participant(connection, event->id, user.id) : std::nullopt;
    return messages::UserResponse(user, owned, event, participant, _clock->Now());
}

std::filesystem::path DefaultDataFolder() {
    // A variable set to an empty string counts as unset and falls through to the next choice.
    if (const char* folder = std::getenv("IDLERIG_DATA_DIR"); folder && *folder)
        return folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "idlerig";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "idlerig";
    // With none of the three set, the folder is relative to the process's working directory.
    return "idlerig";
}

std::string DefaultDatabasePath() {
    return (DefaultDataFolder() / "devserver.sqlite3").string();
}

} // namespace idlerig::devserver
