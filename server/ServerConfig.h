#pragma once
// The development server's settings, read from its JSON configuration file (server/devserver.json
// by default): where it listens and stores, the client credentials it accepts, the market catalogue,
// the ad-granted booster and warp, click-booster and investors parameters sent at sign-in, the
// forced-update values, the weekly contest schedule and its rewards by rank, the house-ad banner,
// the price walk of the BTC/USD feed and the store's public key for receipts. The client
// credentials may be taken from the game's own configuration (config/idlerig.json) so both ends
// always agree; they are never logged. No configuration holds anything that can sign a receipt.
// The program finds its configuration beside itself, never in the source tree.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace idlerig::devserver {

struct ClientCredentials {
    std::string clientId;
    std::string clientSecret;
};

// A gem pack of the store (`MarketProduct`).
struct GemPack {
    int id = 0;
    std::string title;
    std::string sku;
    int priceUsd = 0; // US cents
    int points = 0;   // gems granted
    std::string type;
};

// A booster or warp that can be owned: a catalogue offer bought with gems, or the ad-granted kind.
struct BoosterKind {
    int id = 0;              // catalogue id (0 for the ad-granted kinds)
    std::string boosterType; // "multiplier" or "timeskip"
    std::string title;
    std::string description;
    int coof = 0;     // profit factor (multipliers)
    int duration = 0; // seconds: booster length, or mining time a warp grants
    int points = 0;   // price in gems
    int cooldown = 0; // seconds from use until another item of this kind may be used
};

struct ClickBoosterParams {
    int multiplier = 0;
    int timer = 0;    // seconds the booster runs
    int cooldown = 0; // seconds from its start until it is ready again
};

struct InvestorsParams {
    int multiplier = 0;
    int divider = 0;
    int dividerPower = 0;
};

// The reward of the ranks placeFrom..placeTo of a contest.
struct RewardBand {
    int placeFrom = 0;
    int placeTo = 0;
    int gems = 0;
    int oneDayTimeSkip = 0;
    int fiveDayTimeSkip = 0;
    int fiveXMultiplier = 0;
};

struct ContestSettings {
    bool autoSchedule = true;       // start and finish weekly contests by the clock
    std::int64_t firstStart = 0;    // Unix seconds of the first scheduled start
    std::int64_t period = 604800;   // seconds between two starts
    std::int64_t duration = 518400; // seconds a contest runs
    int leaderboardSize = 100;
    std::vector<RewardBand> rewards;
    // Catalogue offers whose items a reward hands out.
    int oneDayTimeSkipKind = 0;
    int fiveDayTimeSkipKind = 0;
    int fiveXMultiplierKind = 0;
};

struct BannerSettings {
    int id = 0;
    std::string name;
    std::string url;
    std::string image; // path under the server's base address
    std::string status;
};

struct PriceFeedSettings {
    std::uint64_t seed = 1;
    std::int64_t anchorDay = 0;    // days since 1970-01-01 of the walk's first day
    double anchorPrice = 40000;    // USD close of the first day
    double longRunPrice = 40000;   // the level the walk drifts back to
    double dailyVolatility = 0.03; // standard deviation of a day's log return
    double meanReversion = 0.005;  // share of the log distance to the long-run level closed per day
};

// The highest TCP port; 0 asks the system for a free one.
constexpr int MaxPort = 65535;

// The game's mining economy (its mining settings asset), as far as it bounds how fast a state can
// mine: per line the BTC per rig and period and the period's base length, and the investors' and
// upgrades' factors.
struct MiningLine {
    std::string name;
    double initialRevenue = 0; // BTC per rig and period
    double basePeriod = 1;     // seconds
};
struct MiningEconomy {
    double prestigeCoef = 0;      // profit added per investor
    double upgradeBaseNumber = 1; // profit factor per upgrade level
    std::vector<MiningLine> lines;
};

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 3000;
    // A SQLite file or a postgresql:// address; empty: the default file in the user's data folder.
    std::string databaseAddress;
    // Threads serving connections and running requests; 0: one per CPU the process may use (four per CPU on
    // PostgreSQL, where requests wait for the database).
    int threads = 0;
    int keepAliveMaxCount = 1000;
    // Connections open at once; 0: what the file-descriptor limit leaves after a reserve.
    int maxConnections = 0;
    double idleTimeoutSeconds = 5;     // a connection waiting for a request is closed after this
    double requestTimeoutSeconds = 10; // a request (head and body) must arrive within this
    // Stopping (SIGTERM): for drainGraceSeconds the server still serves but /healthz answers 503, so a
    // load balancer stops sending to it; then it stops accepting (answering what is already queued)
    // and gives the requests it holds up to drainTimeoutSeconds to finish.
    double drainGraceSeconds = 0;
    double drainTimeoutSeconds = 10;
    // See DatabaseSettings.
    double databaseWaitSeconds = 5;
    bool databaseTransactionPooling = false;
    // A sign-in's bearer token is refused (401 unauthorized) this long after it was handed out.
    std::int64_t tokenLifetimeSeconds = 2592000;

    std::vector<ClientCredentials> clients;
    // The store's Ed25519 public key (PEM) that receipts are checked with; empty: every receipt is
    // refused. From "store_public_key_file", or the program's option, or the data folder.
    std::string storePublicKey;

    int appVersion = 2;
    std::string updateUrl;

    std::vector<GemPack> products;
    std::vector<BoosterKind> boosters; // profit boosters for gems
    std::vector<BoosterKind> skippers; // time warps for gems
    BoosterKind adMultiplier;
    BoosterKind adTimeskip;

    ClickBoosterParams clickBooster;
    ClickBoosterParams eventClickBooster;
    InvestorsParams investors;
    ContestSettings contest;
    std::vector<BannerSettings> banners;
    PriceFeedSettings priceFeed;
    // From game_config's "mining_settings" (the game's assets/mining/settings.json, relative to the
    // game's configuration); no lines: contest scores are not checked against the fastest play.
    MiningEconomy mining;

    std::string defaultCountry = "US";
    std::vector<std::string> bannedCountries;
    std::filesystem::path assetsDir; // banner images and info pages

    // Reads a configuration file; relative paths inside it are taken from the file's folder.
    // Throws std::runtime_error naming the file and the key when something is missing or wrong.
    static ServerConfig Load(const std::filesystem::path& file);
    static ServerConfig FromJson(const nlohmann::json& json, const std::filesystem::path& baseFolder);

    // The configuration beside the program, found from its own path (/proc/self/exe):
    // <program folder>/share/idlerig/devserver/devserver.json (the build tree's staged copy), else
    // <program folder>/../share/idlerig/devserver/devserver.json (an installed prefix). Throws
    // std::runtime_error naming the places looked at when there is none.
    static std::filesystem::path DefaultFile();
    static std::vector<std::filesystem::path> DefaultFileCandidates();
    // Reads an Ed25519 public key file (PEM); throws std::runtime_error naming the file when it is
    // missing or holds no such key.
    static std::string ReadStorePublicKey(const std::filesystem::path& file);

    const BoosterKind* FindKind(int catalogueId) const;
    const GemPack* FindProduct(std::string_view sku) const;
};

} // namespace idlerig::devserver
