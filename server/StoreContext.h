#pragma once
// What every part of the game store works with: the database, the settings and the clock.
// Held by reference; the GameStore that owns the parts outlives them.

#include "server/Database.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"

namespace idlerig::devserver {

struct StoreContext {
    Database& database;
    const ServerConfig& config;
    const IServerClock& clock;
};

} // namespace idlerig::devserver
