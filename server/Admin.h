#pragma once
// The admin command line of the development server ("idlerig-devserver admin <command>"): it works
// directly on the server's database, also while the server runs, so people and tests can put a
// player or a contest into any state: start or finish a contest now, grant gems, ban a user or a
// country, move a user to a country, list users, contests and banner counts, and make a signed
// store receipt for trying a purchase by hand (with the store simulator's own key file: the
// server itself holds no key that can sign one). operator-add makes an account of the console
// (Console.h); its password is read from $IDLERIG_OPERATOR_PASSWORD or standard input, never argv.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "server/GameStore.h"

namespace CLI {
class App;
}

namespace idlerig::devserver {

class Admin {
public:
    Admin(GameStore& store, std::ostream& out) : _store(store), _out(out) {}

    void ListUsers();
    void GrantGems(std::int64_t userId, std::int64_t amount);
    void SetBanned(std::int64_t userId, bool banned);
    void SetCountryBanned(const std::string& country, bool banned);
    void SetCountry(std::int64_t userId, const std::string& country);
    void ContestStart(std::optional<std::int64_t> durationSeconds);
    void ContestFinish();
    void ListContests();
    // A player for the running contest's leaderboard: signed in as a device of its own (named after
    // the player), joined, with `coof` x 1000^`magnitude` BTC mined in the contest's state.
    void SeedPlayer(const std::string& name, double coof, std::int64_t magnitude);
    void BannerStats();
    void AddOperator(const std::string& name, const std::string& password);
    // storeKeyFile empty: store_key.pem in the data folder.
    void MakeReceipt(const std::string& sku, const std::string& orderId, const std::string& storeKeyFile);

private:
    GameStore& _store;
    std::ostream& _out;
};

// The admin commands as the subcommand "admin" of a command line: parsing fills `action` with the
// chosen command, which the caller then runs on an Admin of the opened store.
struct AdminCommand {
    std::function<void(Admin&)> action;
    std::int64_t userId = 0;
    std::int64_t amount = 0;
    std::int64_t duration = 0;
    std::string text;
    std::string order;
    std::string file;
    double coof = 0;
};
void AddAdminCommands(CLI::App& app, AdminCommand& command);

} // namespace idlerig::devserver
