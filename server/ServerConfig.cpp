/*
 * Turns the server's JSON settings into one checked ServerConfig, or throws an error that names
 * the file or key at fault. Load reads the file and passes its folder along, because relative
 * paths in the settings start from there. FromJson then works through the document section by
 * section with the small readers above it: Key and Get for what must be present, GetOr for what
 * may be left out. Values are checked as they are read, and some checks need earlier sections to
 * be in place already. The lookups at the end search the finished lists, and DefaultFile finds a
 * settings file near the program.
 */
#include "server/ServerConfig.h"

#include "server/CalendarTime.h"
#include "server/Crypto.h"
#include "server/DatabaseAddress.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace idlerig::devserver {
namespace {

using nlohmann::json;

// 366 days are 31,622,400 seconds. The error text for token_lifetime_seconds spells that number
// out, so the two must change together.
constexpr std::int64_t MaxTokenLifetime = 366 * 86400;

// Being [[noreturn]] lets callers go on without a return of their own: Get may end in its catch
// block, and ReadTime may read its optional right after the test.
[[noreturn]] void Wrong(const std::string& where, const std::string& what) {
    throw std::runtime_error("configuration: " + where + ": " + what);
}

// Returns a reference into the given document, so that document must outlive it; callers keep the
// parsed file in a local variable for this reason. The type is tested first because find() on
// something other than an object just reports nothing found, which would be shown as a missing
// key.
const json& Key(const json& object, const char* key, const std::string& where) {
    if (!object.is_object())
        Wrong(where, "must be an object");
    const auto found = object.find(key);
    if (found == object.end())
        Wrong(where, std::string("missing key \"") + key + "\"");
    return *found;
}

// Reads a required value. The catch only turns the JSON library's own errors, such as text where a
// number belongs, into a message with the full key path. A missing key is reported by Key as a
// std::runtime_error, which is not a json::exception and so passes through unchanged.
template <typename T> T Get(const json& object, const char* key, const std::string& where) {
    try {
        return Key(object, key, where).get<T>();
    } catch (const json::exception& error) {
        Wrong(where + "." + key, error.what());
    }
}

// Only an absent key gives the fallback. A key that is present with the wrong type is still an
// error: without "port" the default stays, while "port": "http" is refused.
template <typename T> T GetOr(const json& object, const char* key, T fallback, const std::string& where) {
    if (!object.contains(key))
        return fallback;
    return Get<T>(object, key, where);
}

// A file that cannot be opened and one that is not JSON give different messages. An empty file
// falls under the second, since it holds no JSON value.
json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("configuration: cannot read " + file.string());
    try {
        return json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error("configuration: " + file.string() + " is not valid JSON: " + error.what());
    }
}

// Reads one booster or time warp, from the market when withId is true and from the ads section
// otherwise. Ad kinds are not sold, so their id and points are set to 0 and those keys are not
// even looked at.
BoosterKind ReadKind(const json& item, const std::string& where, const std::string& boosterType,
                     bool withId) {
    BoosterKind kind;
    kind.id = withId ? Get<int>(item, "id", where) : 0;
    kind.boosterType = boosterType;
    kind.title = Get<std::string>(item, "title", where);
    kind.description = GetOr<std::string>(item, "description", "", where);
    // Only a multiplier must state its coof; a time warp may leave it out and gets 0.
    kind.coof =
        boosterType == "multiplier" ? Get<int>(item, "coof", where) : GetOr<int>(item, "coof", 0, where);
    kind.duration = Get<int>(item, "duration", where);
    kind.points = withId ? Get<int>(item, "points", where) : 0;
    // A multiplier is in use while it runs, so by default its kind cools down for as long.
    kind.cooldown = GetOr<int>(item, "cooldown", boosterType == "multiplier" ? kind.duration : 0, where);
    // These checks come after the defaults are filled in, so they cover them too. A multiplier
    // with duration 3600 and no cooldown gets a cooldown of 3600, a time warp without one gets 0.
    if (kind.duration <= 0)
        Wrong(where, "duration must be positive");
    if (kind.cooldown < 0 || kind.points < 0)
        Wrong(where, "cooldown and points must not be negative");
    if (boosterType == "multiplier" && kind.coof <= 0)
        Wrong(where, "coof must be positive");
    return kind;
}

// Accepts either a plain date or a date with a time and returns seconds, so contest and price feed
// dates may be written in both ways.
std::int64_t ReadTime(const json& object, const char* key, const std::string& where) {
    const auto text = Get<std::string>(object, key, where);
    const auto seconds = ParseDateOrDateTime(text);
    if (!seconds)
        Wrong(where + "." + key, "not a UTC date or date-time: " + text);
    return *seconds;
}

// Reads the economy figures that MaxMinedLog uses to bound a contest score. The limits checked
// here are the ones its logarithms and its division need.
MiningEconomy ReadMiningSettings(const std::filesystem::path& file) {
    const json settings = ReadJsonFile(file);
    const std::string where = file.string();
    MiningEconomy economy;
    const json& core = Key(settings, "coreProtoSettings", where);
    economy.prestigeCoef = Get<double>(core, "prestigeCoef", where + ": coreProtoSettings");
    economy.upgradeBaseNumber = Get<double>(core, "upgradeBaseNumber", where + ": coreProtoSettings");
    for (const auto& item : Key(settings, "miners", where)) {
        MiningLine line;
        line.name = Get<std::string>(item, "name", where + ": miners[]");
        line.initialRevenue = Get<double>(item, "initialRevenue", where + ": miners[]");
        line.basePeriod = Get<double>(item, "basePeriod", where + ": miners[]");
        // MaxMinedLog divides by basePeriod, so zero is refused. A revenue of 0 may stay, because
        // that function skips such a line. Written as negated comparisons, the tests would also
        // refuse a value that is not a number.
        if (!(line.initialRevenue >= 0) || !(line.basePeriod > 0))
            Wrong(where + ": miners[] " + line.name, "initialRevenue must be 0 or more, basePeriod above 0");
        economy.lines.push_back(std::move(line));
    }
    // The logarithm of upgradeBaseNumber is taken, so it must be above 0, while a prestigeCoef of
    // 0 just leaves investors out of the bound. An empty list is refused because CheckScoreGrowth
    // takes it to mean that there are no mining settings and skips its check.
    if (!(economy.prestigeCoef >= 0) || !(economy.upgradeBaseNumber > 0) || economy.lines.empty())
        Wrong(where, "prestigeCoef must be 0 or more, upgradeBaseNumber above 0, and miners not empty");
    return economy;
}

// Takes client credentials, and if asked the mining settings, from the game's own configuration.
// Two folders are in play: "path" starts from the folder of the server's settings,
// "mining_settings" from the folder of the game file. With base /srv/cfg, path "game/app.json" and
// mining_settings "mining.json", the last one is read from /srv/cfg/game/mining.json.
void ReadGameConfig(const json& reference, const std::filesystem::path& baseFolder, ServerConfig& config) {
    const std::string where = "game_config";
    const std::filesystem::path file = baseFolder / Get<std::string>(reference, "path", where);
    const auto environment = Get<std::string>(reference, "environment", where);
    const json game = ReadJsonFile(file);
    const std::string gameWhere = file.string() + ": environments." + environment;
    // Both steps report against the file itself, since the path down to the environment is only
    // known to exist once they have passed.
    const json& values = Key(Key(game, "environments", file.string()), environment.c_str(), file.string());
    config.clients.push_back({Get<std::string>(values, "client_id", gameWhere),
                              Get<std::string>(values, "client_secret", gameWhere)});
    // The game's mining settings, found from its configuration like the rest of the game's files.
    if (reference.contains("mining_settings"))
        config.mining =
            ReadMiningSettings(file.parent_path() / Get<std::string>(reference, "mining_settings", where));
}

} // namespace

// Lists where an installed settings file may lie, nearest first, without testing that it exists.
// The program's location comes from Linux's /proc/self/exe, so the current directory plays no
// part. If that link cannot be read the list is empty.
std::vector<std::filesystem::path> ServerConfig::DefaultFileCandidates() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path file =
        std::filesystem::path("share") / "idlerig" / "devserver" / "devserver.json";
    // For a program at /opt/app/bin/server these are
    // /opt/app/bin/share/idlerig/devserver/devserver.json and then
    // /opt/app/share/idlerig/devserver/devserver.json.
    return {folder / file, folder.parent_path() / file};
}

// Returns the key as the PEM text it was read as, not in a decoded form. Checking it here makes a
// wrong file stop the start instead of showing up at the first receipt.
std::string ServerConfig::ReadStorePublicKey(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("configuration: cannot read the store public key " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (!crypto::IsEd25519PublicKey(text.str()))
        throw std::runtime_error("configuration: " + file.string() + " holds no Ed25519 public key (PEM)");
    return text.str();
}

// Returns the first candidate that is a regular file and collects the others' names, so that the
// error can say where it looked.
std::filesystem::path ServerConfig::DefaultFile() {
    const auto candidates = DefaultFileCandidates();
    std::string looked;
    for (const auto& candidate : candidates) {
        // With an error code, a path that is missing or cannot be examined counts as not found and
        // the next one is tried; without it, is_regular_file could throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    throw std::runtime_error(
        "configuration: no devserver.json beside the program (looked at " +
        (looked.empty() ? std::string("nothing: /proc/self/exe is unreadable") : looked) +
        "); pass --config FILE");
}

// For a bare file name the parent path is empty, and joining a path to it changes nothing, so
// relative paths then start from the current directory.
ServerConfig ServerConfig::Load(const std::filesystem::path& file) {
    return FromJson(ReadJsonFile(file), file.parent_path());
}

// Builds the configuration from a parsed document, with baseFolder as the start of every relative
// path in it. It reads files only for game_config and the store's public key. The first error ends
// it, so a caller gets either a complete result or an exception.
ServerConfig ServerConfig::FromJson(const json& root, const std::filesystem::path& baseFolder) {
    ServerConfig config;
    const std::string top = "devserver";
    if (!root.is_object())
        Wrong(top, "must be an object");

    // Passing the field itself as the fallback keeps the default given in the type, so defaults
    // are not written a second time here.
    config.host = GetOr<std::string>(root, "host", config.host, top);
    config.port = GetOr<int>(root, "port", config.port, top);
    config.threads = GetOr<int>(root, "threads", config.threads, top);
    config.keepAliveMaxCount = GetOr<int>(root, "keep_alive_max_count", config.keepAliveMaxCount, top);
    config.maxConnections = GetOr<int>(root, "max_connections", config.maxConnections, top);
    if (config.maxConnections < 0 || (config.maxConnections > 0 && config.maxConnections < 8))
        Wrong(top + ".max_connections", "must be 0 (from the file-descriptor limit) or at least 8");
    // A PostgreSQL address must be kept as written, since joining it to the folder would spoil it.
    // Anything else is a file path: "data/game.db" is placed under baseFolder, an absolute path
    // stays.
    if (root.contains("database")) {
        const std::string database = Get<std::string>(root, "database", top);
        const std::filesystem::path file = database;
        config.databaseAddress =
            IsPostgresAddress(database) || file.is_absolute() ? database : (baseFolder / file).string();
    }
    if (config.port < 0 || config.port > MaxPort)
        Wrong(top + ".port", "must be 1 to 65535 (0 picks a free one)");
    if (config.threads < 0 || config.threads > 256)
        Wrong(top + ".threads", "must be 0 (one per CPU) to 256");
    config.idleTimeoutSeconds = GetOr<double>(root, "idle_timeout_seconds", config.idleTimeoutSeconds, top);
    config.requestTimeoutSeconds =
        GetOr<double>(root, "request_timeout_seconds", config.requestTimeoutSeconds, top);
    // Zero is refused for both timeouts and 3600 is still allowed. The condition states what is
    // valid and negates it as a whole, so a value that is not a number would fail as well.
    if (!(config.idleTimeoutSeconds > 0 && config.idleTimeoutSeconds <= 3600 &&
          config.requestTimeoutSeconds > 0 && config.requestTimeoutSeconds <= 3600))
        Wrong(top, "idle_timeout_seconds and request_timeout_seconds must be above 0 and at most 3600");
    config.drainGraceSeconds = GetOr<double>(root, "drain_grace_seconds", config.drainGraceSeconds, top);
    config.drainTimeoutSeconds =
        GetOr<double>(root, "drain_timeout_seconds", config.drainTimeoutSeconds, top);
    config.databaseWaitSeconds =
        GetOr<double>(root, "database_wait_seconds", config.databaseWaitSeconds, top);
    // The grace time and the database wait may be 0, but the drain timeout may not.
    if (!(config.drainGraceSeconds >= 0 && config.drainGraceSeconds <= 600 &&
          config.drainTimeoutSeconds > 0 && config.drainTimeoutSeconds <= 600 &&
          config.databaseWaitSeconds >= 0 && config.databaseWaitSeconds <= 600))
        Wrong(top, "drain_grace_seconds and database_wait_seconds must be 0 to 600, drain_timeout_seconds "
                   "above 0 and at most 600");
    config.databaseTransactionPooling =
        GetOr<bool>(root, "database_transaction_pooling", config.databaseTransactionPooling, top);
    config.tokenLifetimeSeconds =
        GetOr<std::int64_t>(root, "token_lifetime_seconds", config.tokenLifetimeSeconds, top);
    if (config.tokenLifetimeSeconds < 60 || config.tokenLifetimeSeconds > MaxTokenLifetime)
        Wrong(top + ".token_lifetime_seconds", "must be 60 to 31622400 (a year)");

    // Credentials from the game's configuration come first in the list, and those under "clients"
    // are added after them. Either source is enough, so the check for an empty list has to wait
    // until both have been read.
    if (root.contains("game_config"))
        ReadGameConfig(root.at("game_config"), baseFolder, config);
    if (root.contains("clients")) {
        for (const auto& client : Get<json>(root, "clients", top))
            config.clients.push_back({Get<std::string>(client, "client_id", "clients[]"),
                                      Get<std::string>(client, "client_secret", "clients[]")});
    }
    if (config.clients.empty())
        Wrong(top, "no client credentials (\"game_config\" or \"clients\")");
    // A settings file that still has this key is refused rather than the key being ignored, so
    // nobody goes on believing that it is used.
    if (root.contains("store_receipt_key"))
        Wrong(
            top + ".store_receipt_key",
            "receipts are checked with the store's public key (\"store_public_key_file\"), not a shared key");
    if (root.contains("store_public_key_file")) {
        const std::filesystem::path file = Get<std::string>(root, "store_public_key_file", top);
        config.storePublicKey = ReadStorePublicKey(file.is_absolute() ? file : baseFolder / file);
    }

    // These two have no default: a settings file without them does not load.
    config.appVersion = Get<int>(root, "app_version", top);
    config.updateUrl = Get<std::string>(root, "update_url", top);

    const json& market = Key(root, "market", top);
    // One set of ids serves boosters and warps together, because FindKind searches both lists by
    // id alone. Gem packs are told apart by sku instead, which is what FindProduct looks for.
    std::set<int> ids;
    std::set<std::string> skus;
    for (const auto& item : Get<json>(market, "products", "market")) {
        GemPack pack;
        const std::string where = "market.products[]";
        pack.id = Get<int>(item, "id", where);
        pack.title = Get<std::string>(item, "title", where);
        pack.sku = Get<std::string>(item, "sku", where);
        pack.priceUsd = Get<int>(item, "price_usd", where);
        pack.points = Get<int>(item, "points", where);
        pack.type = GetOr<std::string>(item, "type", "consumable", where);
        if (pack.points <= 0)
            Wrong(where, "points must be positive");
        if (!skus.insert(pack.sku).second)
            Wrong(where, "sku used twice: " + pack.sku);
        config.products.push_back(pack);
    }
    for (const auto& item : Get<json>(market, "boosters", "market"))
        config.boosters.push_back(ReadKind(item, "market.boosters[]", "multiplier", true));
    for (const auto& item : Get<json>(market, "skippers", "market"))
        config.skippers.push_back(ReadKind(item, "market.skippers[]", "timeskip", true));
    // Ids start at 1 because ReadKind gives 0 to kinds without one. If a booster and a warp both
    // had id 3, the second would fail to enter the set and be refused.
    for (const auto* list : {&config.boosters, &config.skippers})
        for (const auto& kind : *list)
            if (kind.id <= 0 || !ids.insert(kind.id).second)
                Wrong("market",
                      "booster and warp ids must be positive and unique: " + std::to_string(kind.id));

    const json& ads = Key(root, "ads_boosters", top);
    // The ad kinds are read without ids and kept out of the market lists, so FindKind does not
    // find them.
    config.adMultiplier =
        ReadKind(Key(ads, "multiplier", "ads_boosters"), "ads_boosters.multiplier", "multiplier", false);
    config.adTimeskip =
        ReadKind(Key(ads, "timeskip", "ads_boosters"), "ads_boosters.timeskip", "timeskip", false);

    // Both tap boosters have the same three keys and go through this one reader. A timer or
    // cooldown of 0 is allowed.
    auto readClick = [](const json& object, const std::string& where) {
        ClickBoosterParams params{Get<int>(object, "multiplier", where), Get<int>(object, "timer", where),
                                  Get<int>(object, "cooldown", where)};
        if (params.timer < 0 || params.cooldown < 0)
            Wrong(where, "timer and cooldown must not be negative");
        return params;
    };
    config.clickBooster = readClick(Key(root, "click_booster", top), "click_booster");
    config.eventClickBooster = readClick(Key(root, "event_click_booster", top), "event_click_booster");

    const json& investors = Key(root, "investors", top);
    // Filled by position, so the three values must stay in the order in which the type declares
    // its fields.
    config.investors = {Get<int>(investors, "multiplier", "investors"),
                        Get<int>(investors, "divider", "investors"),
                        Get<int>(investors, "divider_power", "investors")};

    const json& contest = Key(root, "contest", top);
    const std::string cw = "contest";
    config.contest.autoSchedule = Get<bool>(contest, "auto_schedule", cw);
    config.contest.firstStart = ReadTime(contest, "first_start", cw);
    config.contest.period = Get<std::int64_t>(contest, "period_seconds", cw);
    config.contest.duration = Get<std::int64_t>(contest, "duration_seconds", cw);
    config.contest.leaderboardSize = GetOr<int>(contest, "leaderboard_size", 100, cw);
    // A contest may last exactly as long as its period but no longer. With a period of 604800
    // seconds, a duration of 432000 passes and one of 700000 is refused.
    if (config.contest.duration <= 0 || config.contest.period < config.contest.duration)
        Wrong(cw, "duration_seconds must be positive and not longer than period_seconds");
    for (const auto& item : Get<json>(contest, "rewards", cw)) {
        const std::string where = "contest.rewards[]";
        // Also filled by position. A reward left out counts as 0, so a band needs to name only
        // what it gives.
        RewardBand band{Get<int>(item, "place_from", where),
                        Get<int>(item, "place_to", where),
                        GetOr<int>(item, "gems", 0, where),
                        GetOr<int>(item, "one_day_time_skip", 0, where),
                        GetOr<int>(item, "five_day_time_skip", 0, where),
                        GetOr<int>(item, "five_x_multiplier", 0, where)};
        // Places count from 1 and both ends belong to the band, so a prize for the winner alone
        // runs from 1 to 1.
        if (band.placeFrom < 1 || band.placeTo < band.placeFrom)
            Wrong(where, "bad place range");
        config.contest.rewards.push_back(band);
    }
    const json& items = Key(contest, "reward_items", cw);
    // The reward items are ids from the market. FindKind searches the lists already stored in
    // config, so this must come after the market section; before it, each id would be reported as
    // unknown.
    config.contest.oneDayTimeSkipKind = Get<int>(items, "one_day_time_skip", "contest.reward_items");
    config.contest.fiveDayTimeSkipKind = Get<int>(items, "five_day_time_skip", "contest.reward_items");
    config.contest.fiveXMultiplierKind = Get<int>(items, "five_x_multiplier", "contest.reward_items");
    for (int id : {config.contest.oneDayTimeSkipKind, config.contest.fiveDayTimeSkipKind,
                   config.contest.fiveXMultiplierKind})
        if (!config.FindKind(id))
            Wrong("contest.reward_items", "no market booster or warp with id " + std::to_string(id));

    if (root.contains("banners")) {
        for (const auto& item : Get<json>(root, "banners", top)) {
            const std::string where = "banners[]";
            config.banners.push_back({Get<int>(item, "id", where), Get<std::string>(item, "name", where),
                                      Get<std::string>(item, "url", where),
                                      Get<std::string>(item, "image", where),
                                      GetOr<std::string>(item, "status", "active", where)});
        }
    }

    const json& feed = Key(root, "price_feed", top);
    const std::string fw = "price_feed";
    config.priceFeed.seed = Get<std::uint64_t>(feed, "seed", fw);
    // The date is reduced to a day number, so a time of day in anchor_date only matters for which
    // day it falls on.
    config.priceFeed.anchorDay = DayOf(ReadTime(feed, "anchor_date", fw));
    config.priceFeed.anchorPrice = Get<double>(feed, "anchor_price", fw);
    config.priceFeed.longRunPrice = Get<double>(feed, "long_run_price", fw);
    config.priceFeed.dailyVolatility = Get<double>(feed, "daily_volatility", fw);
    config.priceFeed.meanReversion = Get<double>(feed, "mean_reversion", fw);
    // Volatility and mean reversion may be 0, and mean reversion may be as much as 1; the two
    // prices must be above 0.
    if (config.priceFeed.anchorPrice <= 0 || config.priceFeed.longRunPrice <= 0 ||
        config.priceFeed.dailyVolatility < 0 || config.priceFeed.meanReversion < 0 ||
        config.priceFeed.meanReversion > 1)
        Wrong(fw, "prices must be positive, volatility not negative, mean reversion between 0 and 1");

    config.defaultCountry = GetOr<std::string>(root, "default_country", config.defaultCountry, top);
    config.bannedCountries = GetOr<std::vector<std::string>>(root, "banned_countries", {}, top);
    // The folder is set even without the key, to "assets" under baseFolder. An absolute path
    // replaces baseFolder, as joining paths does in std::filesystem.
    config.assetsDir = baseFolder / GetOr<std::string>(root, "assets_dir", "assets", top);
    return config;
}

// Looks through boosters, then warps. FromJson makes ids unique across both, so the order cannot
// change the answer. The pointer leads into this object's lists and holds only while they exist
// and are not changed.
const BoosterKind* ServerConfig::FindKind(int catalogueId) const {
    for (const auto* list : {&boosters, &skippers})
        for (const auto& kind : *list)
            if (kind.id == catalogueId)
                return &kind;
    // Callers must expect null for an id that the market does not have, as the reward item check
    // above does.
    return nullptr;
}

// Compares the whole sku, upper and lower case included, and returns null when no pack has it. The
// pointer is bound to the products list in the same way as FindKind's is to its lists.
const GemPack* ServerConfig::FindProduct(std::string_view sku) const {
    for (const auto& pack : products)
        if (pack.sku == sku)
            return &pack;
    return nullptr;
}

} // namespace idlerig::devserver
