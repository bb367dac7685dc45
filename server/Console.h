#pragma once
// The live-operations console under /admin: overview, players, contests, house ad and store, audit
// log, for the people who run the game. Server-rendered HTML pages (ConsolePages.h) that also answer
// as JSON for scripts (Accept: application/json), served by the same server on either backend.
//
// Safe by default: every /admin address answers 404 until an operator account exists (made with
// "idlerig-devserver admin operator-add"). A page or action needs an operator session: a cookie
// (HttpOnly, SameSite=Strict, Path=/admin) whose token is kept only as a hash; a player's bearer
// token opens nothing here. Every form posts the session's CSRF token (the login form a token of its
// own cookie), every action is checked on the server, needs `confirm=yes`, and is written to the
// audit log in the transaction that does it.

#include <filesystem>

#include "server/GameStore.h"
#include "server/HttpRouter.h"
#include "server/Operators.h"

namespace idlerig::devserver {

class Console {
public:
    Console(GameStore& store, std::filesystem::path bannerFolder);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void AddRoutes(HttpRouter& router);

private:
    GameStore& _store;
    Operators _operators;
    std::filesystem::path _bannerFolder;
};

} // namespace idlerig::devserver
