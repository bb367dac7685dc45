#include "server/GameStore.h"

#include <cstdlib>
#include <filesystem>

namespace idlerig::devserver {

GameStore::GameStore(ServerConfig config, const std::string& databasePath,
                     std::shared_ptr<const IServerClock> clock)
    : _config(std::move(config)), _clock(std::move(clock)), database(databasePath),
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
    const auto owned = boosters.Owned(connection, user.id, user.currentStateName);
    const auto event = contests.Current(connection);
    const auto participant = event ? contests.Participant(connection, event->id, user.id) : std::nullopt;
    return messages::UserResponse(user, owned, event, participant, _clock->Now());
}

std::string DefaultDatabasePath() {
    std::filesystem::path folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folder = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "share";
    else
        folder = ".";
    folder /= "idlerig";
    std::filesystem::create_directories(folder);
    return (folder / "devserver.sqlite3").string();
}

} // namespace idlerig::devserver
