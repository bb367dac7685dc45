/*
 * Runs the admin subcommands against the game store and prints their results as plain text on the
 * stream given to Admin. AddAdminCommands ties the command line's options to the fields of one
 * AdminCommand; parsing stores a closure in its action, and the caller runs that closure later on
 * an Admin, so the AdminCommand has to live until then. Methods that touch the database acquire a
 * connection for the length of the call and hand the work to the store's parts. Input checked here
 * is refused with std::invalid_argument before anything is changed.
 */
#include "server/Admin.h"

#include "server/ApiError.h"
#include "server/CalendarTime.h"
#include "server/Crypto.h"
#include "server/Operators.h"
#include "server/StoreReceipt.h"

#include <CLI/CLI.hpp>

#include <openssl/crypto.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <termios.h>
#include <unistd.h>

namespace idlerig::devserver {
namespace {

// A new operator's password: $IDLERIG_OPERATOR_PASSWORD (taken out of the environment once read), else
// a line of standard input; at a terminal it is asked for twice without echo.
std::string OperatorPassword() {
    // A variable that is set but empty counts as absent, and the password is then read from
    // standard input.
    if (const char* given = std::getenv("IDLERIG_OPERATOR_PASSWORD"); given && *given) {
        // Copied before the variable is removed, because the pointer from getenv refers to the
        // environment itself and must not be read after unsetenv.
        std::string password = given;
        ::unsetenv("IDLERIG_OPERATOR_PASSWORD");
        return password;
    }
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        // The change is made to a copy, so saved keeps the terminal's settings to put back after
        // the second prompt. Clearing ECHO alone leaves line input working as before.
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    // Reads one line. Prompts go to standard error, which keeps them out of redirected standard
    // output, and are left out when the input is a pipe or a file. The line break afterwards
    // stands in for the Enter key that is not echoed. At the end of the input the line is empty,
    // and so is the password returned.
    auto ask = [terminal](const char* prompt) {
        if (terminal)
            std::cerr << prompt << std::flush;
        std::string line;
        std::getline(std::cin, line);
        if (terminal)
            std::cerr << '\n';
        // getline removes the line feed but not a carriage return, which would otherwise become
        // part of the password: "abc\r\n" arrives as "abc\r" and leaves here as "abc".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };
    std::string password = ask("Password: ");
    // Typing without echo hides mistakes, hence the second prompt; piped input is read once and
    // taken as it is.
    if (terminal) {
        std::string again = ask("The same password again: ");
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The result is kept in a variable because the next line overwrites the second copy.
        const bool same = again == password;
        OPENSSL_cleanse(again.data(), again.size());
        if (!same) {
            // Cleared by hand before the throw, since a string's destructor frees its memory
            // without wiping it.
            OPENSSL_cleanse(password.data(), password.size());
            throw std::invalid_argument("the two passwords differ");
        }
    }
    return password;
}

} // namespace

void Admin::ListUsers() {
    auto connection = _store.database.Acquire();
    _out << "id\tdevice_uuid\tusername\tcountry\tpoints\tstate\tbanned\n";
    for (const auto& user : _store.accounts.List(*connection))
        _out << user.id << '\t' << user.deviceUuid << '\t' << user.username << '\t' << user.country << '\t'
             << user.points << '\t' << user.currentStateName << '\t' << (user.banned ? "yes" : "no") << '\n';
}

void Admin::GrantGems(std::int64_t userId, std::int64_t amount) {
    // Zero is refused as well as negative amounts, so this command cannot take gems away.
    if (amount <= 0)
        throw std::invalid_argument("the amount of gems must be positive");
    auto connection = _store.database.Acquire();
    {
        // The block ends the transaction before the balance is loaded again for the message, so
        // the number printed is read after the commit rather than computed from the amount.
        Transaction transaction(*connection);
        _store.accounts.Load(*connection, userId);
        _store.accounts.AddPointsLocked(*connection, userId, amount);
        transaction.Commit();
    }
    _out << "user " << userId << " now has " << _store.accounts.Load(*connection, userId).points << " gems\n";
}

// Passes no operator and no reason, unlike the console's ban route, which records both.
void Admin::SetBanned(std::int64_t userId, bool banned) {
    auto connection = _store.database.Acquire();
    _store.accounts.SetBanned(*connection, userId, banned);
    _out << "user " << userId << (banned ? " banned\n" : " unbanned\n");
}

void Admin::SetCountryBanned(const std::string& country, bool banned) {
    auto connection = _store.database.Acquire();
    _store.accounts.SetCountryBanned(*connection, country, banned);
    _out << "country " << country << (banned ? " banned\n" : " unbanned\n");
}

void Admin::SetCountry(std::int64_t userId, const std::string& country) {
    auto connection = _store.database.Acquire();
    _store.accounts.SetCountry(*connection, userId, country);
    _out << "user " << userId << " is in " << country << '\n';
}

// An empty duration is passed on as it is, which leaves the length to StartNow; the finish time
// printed comes from the event it returns.
void Admin::ContestStart(std::optional<std::int64_t> durationSeconds) {
    auto connection = _store.database.Acquire();
    const auto event = _store.contests.StartNow(*connection, durationSeconds);
    _out << "contest " << event.id << " runs until " << FormatDateTime(event.finishedAt) << " UTC\n";
}

void Admin::ContestFinish() {
    auto connection = _store.database.Acquire();
    const auto event = _store.contests.FinishNow(*connection);
    // Having nothing to finish is reported as a normal result, not as an error.
    if (!event) {
        _out << "no contest is running\n";
        return;
    }
    _out << "contest " << event->id << " finished\n";
    // Scores are printed as a coefficient and a power of a thousand: 1.5e3^4 stands for 1.5 x
    // 1000^4, not for a power of ten.
    for (const auto& row : _store.contests.EventLeaderboard(*connection, *event))
        _out << "  " << row.place << ". " << row.username << " (user " << row.userId << ") " << row.btcCoof
             << "e3^" << row.btcMagnitude << (row.reward ? "" : " (no reward)") << '\n';
}

void Admin::ListContests() {
    auto connection = _store.database.Acquire();
    _store.contests.Refresh(*connection);
    _out << "id\tstatus\tstarted_at (UTC)\tfinished_at (UTC)\n";
    for (const auto& event : _store.contests.List(*connection))
        _out << event.id << '\t' << event.status << '\t' << FormatDateTime(event.startedAt) << '\t'
             << FormatDateTime(event.finishedAt) << '\n';
}

// Takes the same steps a real player would: sign in, join the contest, save a state. The three
// checks on the arguments and the configuration come before the connection is acquired, and the
// running contest is looked up before the player is signed in, so a refusal leaves no half-made
// player behind.
void Admin::SeedPlayer(const std::string& name, double coof, std::int64_t magnitude) {
    if (name.empty())
        throw std::invalid_argument("a seeded player needs a name");
    // Below 1000 the coefficient stays within one power of a thousand: 1500 with magnitude 2 is to
    // be given as 1.5 with magnitude 3.
    if (coof < 0 || coof >= 1000)
        throw std::invalid_argument("the score's coefficient must be at least 0 and below 1000");
    // Checked early because front() on an empty list, used further down, is undefined behaviour.
    if (_store.Config().clients.empty())
        throw std::invalid_argument("the configuration has no client credentials to sign in with");
    auto connection = _store.database.Acquire();
    _store.contests.Refresh(*connection);
    const auto event = _store.contests.Current(*connection);
    if (!event || event->status != "active")
        throw std::invalid_argument("no contest is running (admin contest-start starts one)");
    const auto& client = _store.Config().clients.front();
    // The device id depends on the name alone, so seeding "Ann" twice signs in as the device
    // "seed-Ann" both times.
    std::string device = "seed-";
    device += name;
    SignInRequest request{device, client.clientId, client.clientSecret, "android", "", name};
    const auto user = _store.accounts.SignIn(*connection, request).user;
    _store.contests.Join(*connection, user);
    auto record = SaveStates::Fresh(event->id);
    // The score is written both as this run's amount and as the lifetime amount, so the two agree
    // in the new record.
    record.leaderboardBtcCoof = coof;
    record.leaderboardBtcMagnitude = magnitude;
    record.lifetimeBtcCoof = coof;
    record.lifetimeBtcMagnitude = magnitude;
    // Saved under the contest's own state name, derived from the event's id, so the player's
    // default state is not what gets written.
    _store.states.Save(*connection, user.id, StateNameOf(event->id), record);
    _out << "user " << user.id << " (" << name << ") plays contest " << event->id << " with " << coof << "e3^"
         << magnitude << " BTC\n";
}

void Admin::BannerStats() {
    auto connection = _store.database.Acquire();
    _out << "id\tname\tstatus\tviews\tclicks\n";
    for (const auto& stats : _store.banners.Stats(*connection))
        _out << stats.banner.id << '\t' << stats.banner.name << '\t' << stats.banner.status << '\t'
             << stats.views << '\t' << stats.clicks << '\n';
}

// Builds its own Operators from the store's database, configuration and clock, the same way the
// console does. A refusal by Operators is rethrown as std::invalid_argument, the type the other
// commands use for bad input; the message is kept, the HTTP status is dropped.
void Admin::AddOperator(const std::string& name, const std::string& password) {
    auto connection = _store.database.Acquire();
    Operators operators(StoreContext{_store.database, _store.Config(), _store.Clock()});
    try {
        const auto added = operators.Add(*connection, name, password);
        _out << "operator " << added.name << " added (id " << added.id << "): the console is at /admin\n";
    } catch (const ApiError& error) {
        throw std::invalid_argument(error.what());
    }
}

// Needs no database connection: the receipt is made from the configuration, the key file and the
// arguments, then printed.
void Admin::MakeReceipt(const std::string& sku, const std::string& orderId, const std::string& storeKeyFile) {
    if (!_store.Config().FindProduct(sku))
        throw std::invalid_argument("no product with the sku " + sku);
    const std::filesystem::path file =
        storeKeyFile.empty() ? DefaultDataFolder() / "store_key.pem" : std::filesystem::path(storeKeyFile);
    std::ifstream in(file);
    if (!in)
        throw std::invalid_argument("cannot read the store's key file " + file.string());
    std::ostringstream pem;
    pem << in.rdbuf();
    std::string text = pem.str();
    std::string receipt;
    try {
        // Without an order id a random token is used, so repeated calls make receipts for
        // different orders.
        receipt = StoreReceipt::Make(text, sku, orderId.empty() ? crypto::RandomToken() : orderId);
    } catch (const std::runtime_error&) {
        OPENSSL_cleanse(text.data(), text.size());
        throw std::invalid_argument("the store's key file " + file.string() +
                                    " holds no Ed25519 private key");
    }
    OPENSSL_cleanse(text.data(), text.size());
    _out << receipt << '\n';
}

// Registers the subcommands in two stages: the callbacks run while the command line is parsed and
// merely store an action, and the action does the work once the caller has an opened store.
void AddAdminCommands(CLI::App& app, AdminCommand& command) {
    auto* admin = app.add_subcommand("admin", "Change the server's data (works on the database file)");
    // Exactly one command has to follow "admin"; none at all is a parse error.
    admin->require_subcommand(1);
    // Options unknown to a subcommand are passed up to its parent. Both levels need this for an
    // option of the whole program to be accepted after the command's name.
    admin->fallthrough();
    // The closures capture the caller's object through this reference, not a local copy, so they
    // stay valid after this function returns and see the parsed values.
    AdminCommand& c = command;
    auto add = [admin](const char* name, const char* help) {
        auto* sub = admin->add_subcommand(name, help);
        sub->fallthrough();
        return sub;
    };

    add("users", "List the users")->callback([&c] { c.action = [](Admin& a) { a.ListUsers(); }; });

    auto* grant = add("grant-gems", "Give a user gems");
    grant->add_option("--user", c.userId, "user id")->required();
    grant->add_option("--amount", c.amount, "gems to add")->required();
    grant->callback([&c] { c.action = [&c](Admin& a) { a.GrantGems(c.userId, c.amount); }; });

    // One pass for each direction. The flag is captured by value, because the loop variable is
    // gone by the time a callback runs.
    for (bool banned : {true, false}) {
        auto* ban = add(banned ? "ban" : "unban", banned ? "Ban a user" : "Lift a user's ban");
        ban->add_option("--user", c.userId, "user id")->required();
        ban->callback([&c, banned] { c.action = [&c, banned](Admin& a) { a.SetBanned(c.userId, banned); }; });
        auto* country = add(banned ? "ban-country" : "unban-country",
                            banned ? "Refuse every user of a country" : "Lift a country's ban");
        // Several commands store their argument in the same text field, which works because one
        // run executes a single command.
        country->add_option("country", c.text, "country code, e.g. US")->required();
        country->callback(
            [&c, banned] { c.action = [&c, banned](Admin& a) { a.SetCountryBanned(c.text, banned); }; });
    }

    auto* moveCountry = add("set-country", "Set the country of a user");
    moveCountry->add_option("--user", c.userId, "user id")->required();
    moveCountry->add_option("country", c.text, "country code, e.g. US")->required();
    moveCountry->callback([&c] { c.action = [&c](Admin& a) { a.SetCountry(c.userId, c.text); }; });

    auto* start = add("contest-start", "Finish the running contest and start a new one now");
    auto* duration =
        start->add_option("--duration", c.duration, "seconds it runs (default: the configured duration)");
    start->callback([&c, duration] {
        // Asks whether the option was given instead of testing the number, so "--duration 0"
        // reaches ContestStart as 0 and a missing option as an empty value.
        const auto length = duration->count() ? std::optional<std::int64_t>(c.duration) : std::nullopt;
        c.action = [length](Admin& a) { a.ContestStart(length); };
    });

    add("contest-finish", "Finish the running contest now and rank its players")->callback([&c] {
        c.action = [](Admin& a) { a.ContestFinish(); };
    });
    auto* seed = add("seed-player", "Add a player with a score to the running contest");
    seed->add_option("--name", c.text, "the player's name")->required();
    seed->add_option("--score", c.coof, "the score's coefficient (0 to below 1000)")->required();
    seed->add_option("--magnitude", c.amount, "the score's power of a thousand")->required();
    seed->callback([&c] { c.action = [&c](Admin& a) { a.SeedPlayer(c.text, c.coof, c.amount); }; });

    add("contests", "List the contests")->callback([&c] { c.action = [](Admin& a) { a.ListContests(); }; });
    add("banners", "Show the banners' view and click counts")->callback([&c] {
        c.action = [](Admin& a) { a.BannerStats(); };
    });

    auto* addOperator = add("operator-add", "Add an operator of the console (password from "
                                            "$IDLERIG_OPERATOR_PASSWORD or standard input)");
    addOperator->add_option("name", c.text, "the operator's login name")->required();
    addOperator->callback([&c] {
        c.action = [&c](Admin& a) {
            // Read when the action runs, not during parsing, so a mistyped command line fails
            // before it asks for a password.
            std::string password = OperatorPassword();
            try {
                a.AddOperator(c.text, password);
            } catch (...) {
                OPENSSL_cleanse(password.data(), password.size());
                throw;
            }
            OPENSSL_cleanse(password.data(), password.size());
        };
    });

    auto* receipt = add("make-receipt", "Print a signed store receipt for a gem pack");
    receipt->add_option("--sku", c.text, "the gem pack's sku")->required();
    receipt->add_option("--order", c.order, "order id (default: a random one)");
    receipt->add_option("--store-key", c.file,
                        "the store simulator's private key file (default: store_key.pem in the data folder)");
    receipt->callback([&c] { c.action = [&c](Admin& a) { a.MakeReceipt(c.text, c.order, c.file); }; });
}

} // namespace idlerig::devserver
