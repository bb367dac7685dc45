// idlerig-devserver: the development game server (the game's LocalHost environment).
//
//   idlerig-devserver [--config FILE] [--db FILE|ADDRESS] [--store-public-key FILE] [--host HOST]
//   [--port PORT] [--log-level LEVEL]
//   idlerig-devserver [--config FILE] [--db FILE|ADDRESS] admin <command> ...
//
// --db names a SQLite file, or a postgresql:// address that any number of servers share.
// Serves until SIGINT or SIGTERM, then drains: /healthz answers 503 (for --drain-grace seconds while
// the rest is still served), accepting ends after answering what is queued, running requests finish
// (bounded by drain_timeout_seconds), the database pool is closed, and it exits 0.

#include "server/Admin.h"
#include "server/DatabaseAddress.h"
#include "server/DevServer.h"
#include "server/LogFormat.h"
#include "server/StoreKeyFiles.h"

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>

using namespace idlerig::devserver;

namespace {

// A data folder made here is the user's alone (0700): it holds the database and the store key.
// One that exists is left as its owner set it.
void MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

// Connections are file descriptors: the soft limit goes up to the hard one, which needs no
// privilege (the connection cap of the server follows from it).
void RaiseFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 && limit.rlim_max == RLIM_INFINITY) {
        limit.rlim_cur = 1 << 20; // an unlimited hard limit still stops at the kernel's nr_open
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Blocked in every thread; the main thread takes them with sigwait and stops the server. A shell
    // may start a background job with SIGINT ignored, which would discard it: take the default first.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CLI::App app{"idlerig development game server"};
    std::string configFile, database, storePublicKey, host, logLevel = "info";
    int port = -1;
    int threads = -1;
    app.add_option("--config", configFile,
                   "JSON configuration file (default: share/idlerig/devserver/devserver.json beside the "
                   "program, or under its installation prefix)");
    app.add_option("--db", database,
                   "SQLite database file, or a postgresql:// address (default: from the configuration, else "
                   "devserver.sqlite3 in the data folder)");
    app.add_option(
        "--store-public-key", storePublicKey,
        "the store simulator's public key (PEM) that receipts are checked with (default: "
        "store_public_key_file of the configuration, else store_public_key.pem in the data folder)");
    app.add_option("--host", host, "address to listen on (default from the configuration: 127.0.0.1)");
    app.add_option("--port", port,
                   "port to listen on, 1 to 65535 (default from the configuration: 3000; 0 picks "
                   "a free one)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int value = -1;
                if (!CLI::detail::lexical_cast(text, value) || value < 0 || value > MaxPort)
                    return text + " is not a port: a port is 1 to 65535 (0 picks a free one)";
                return {};
            },
            "PORT"));
    app.add_option(
           "--threads", threads,
           "threads serving requests (default from the configuration; 0: one per usable CPU, four per "
           "usable CPU on PostgreSQL)")
        ->check(CLI::Range(0, 256));
    double drainGrace = -1;
    app.add_option("--drain-grace", drainGrace,
                   "seconds between SIGTERM and the end of accepting, while /healthz answers 503 (default "
                   "from the configuration: 0)")
        ->check(CLI::Range(0.0, 600.0));
    bool transactionPooling = false;
    app.add_flag("--db-transaction-pooling", transactionPooling,
                 "the PostgreSQL address is a pooler in transaction mode (PgBouncer): statements are sent "
                 "unnamed (default from the configuration's database_transaction_pooling)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error")->capture_default_str();
    AdminCommand admin;
    AddAdminCommands(app, admin);
    CLI11_PARSE(app, argc, argv);
    // A password given in the address is not left readable in the process list.
    for (int i = 1; i < argc; ++i)
        MaskSecretsInPlace(argv[i], database);

    try {
        spdlog::set_level(spdlog::level::from_str(logLevel));
        spdlog::set_formatter(std::make_unique<EscapedLogFormatter>());
        if (configFile.empty())
            configFile = ServerConfig::DefaultFile().string();
        ServerConfig config = ServerConfig::Load(configFile);
        if (!database.empty())
            config.databaseAddress = database;
        if (config.databaseAddress.empty())
            config.databaseAddress = DefaultDatabasePath();
        if (!storePublicKey.empty())
            config.storePublicKey = ServerConfig::ReadStorePublicKey(storePublicKey);
        const bool defaultStoreKey = config.storePublicKey.empty();
        if (!host.empty())
            config.host = host;
        if (port >= 0)
            config.port = port;
        if (threads >= 0)
            config.threads = threads;
        if (drainGrace >= 0)
            config.drainGraceSeconds = drainGrace;
        if (transactionPooling)
            config.databaseTransactionPooling = true;
        const std::string databaseAddress = config.databaseAddress;
        const bool sqlite = !IsPostgresAddress(databaseAddress);

        if (admin.action) {
            // The admin commands change an existing server's data: a mistyped path must not quietly
            // give a new empty database (a PostgreSQL database is never created by the server).
            std::error_code error;
            if (sqlite && !std::filesystem::is_regular_file(databaseAddress, error)) {
                std::cerr << "idlerig-devserver: no database at " << databaseAddress
                          << " (start the server once to create it, or name another with --db)\n";
                return 1;
            }
            GameStore store(std::move(config), databaseAddress, std::make_shared<SystemServerClock>(),
                            OpenMode::ExistingOnly);
            Admin commands(store, std::cout);
            admin.action(commands);
            return 0;
        }

        if (const auto folder = std::filesystem::path(databaseAddress).parent_path();
            sqlite && !folder.empty())
            MakePrivateFolder(folder);
        if (defaultStoreKey && databaseAddress == DefaultDatabasePath()) {
            // The server of the game's own data folder: the pair the game's store simulator keeps
            // there is made here when the game has not run yet, so that its first receipts are
            // accepted without a restart.
            const StoreKeyFiles key = LoadOrMakeStoreKey(DefaultDataFolder());
            config.storePublicKey = key.publicKeyPem;
            if (key.made)
                spdlog::info(
                    "made the store key pair: {} (the game's store simulator signs receipts with it) "
                    "and {}",
                    key.privateFile.string(), key.publicFile.string());
        } else if (defaultStoreKey) {
            // A database elsewhere: the data folder's public key if the game made one, never a new pair.
            const auto file = DefaultDataFolder() / "store_public_key.pem";
            std::error_code error;
            if (std::filesystem::exists(file, error))
                config.storePublicKey = ServerConfig::ReadStorePublicKey(file);
            else
                spdlog::warn("no store public key (--store-public-key): every store receipt is refused");
        }
        RaiseFileLimit();
        const std::string listenHost = config.host;
        const int listenPort = config.port;
        const double grace = config.drainGraceSeconds;
        DevServer server(std::move(config), databaseAddress);
        const int bound = server.Start(listenHost, listenPort);
        spdlog::info("idlerig-devserver listening on http://{}:{} (configuration {}, database {})",
                     listenHost, bound, configFile, MaskedAddress(databaseAddress));
        int signal = 0;
        sigwait(&stopSignals, &signal);
        spdlog::info("stopping on {}", signal == SIGINT ? "SIGINT" : "SIGTERM");
        server.BeginDrain();
        if (grace > 0) {
            // A load balancer sees /healthz fail and sends its requests elsewhere; a second signal
            // cuts this short.
            spdlog::info("draining: /healthz answers 503, accepting ends in {} s", grace);
            const auto seconds = static_cast<std::time_t>(grace);
            const timespec wait{seconds, static_cast<long>((grace - static_cast<double>(seconds)) * 1e9)};
            sigtimedwait(&stopSignals, nullptr, &wait);
        }
        server.Stop();
        spdlog::info("stopped");
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "idlerig-devserver: " << error.what() << '\n';
        return 1;
    }
}
