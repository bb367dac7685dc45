/*
 * Reads the server's offers from JSON into plain structs and answers lookups on them. Load fetches
 * the text and Parse walks the tree through small helpers: Member, Number and Whole insist on a
 * key and throw an OffersError with its dotted path, while WholeOr falls back quietly. Parse puts
 * the source's name in front of those errors, so a message reads source, path, problem.
 */
#include "ServerOffers.h"

#include "engine/AppPaths.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace idlerig {

namespace {

using nlohmann::json;

// Returns a reference into the parsed tree, valid only while the root lives. The path serves the
// message alone: "market" and "boosters" give "market.boosters: missing", and an empty path leaves
// out the dot.
const json& Member(const json& object, const std::string& path, const char* key) {
    if (!object.is_object() || !object.contains(key))
        throw OffersError((path.empty() ? "" : path + ".") + key + ": missing");
    return object.at(key);
}

// Takes whole numbers as well as fractions.
double Number(const json& object, const std::string& path, const char* key) {
    const json& value = Member(object, path, key);
    if (!value.is_number())
        throw OffersError((path.empty() ? "" : path + ".") + key + ": must be a number");
    return value.get<double>();
}

// Stricter than Number: 3.0 in the file counts as a fraction and is refused.
int Whole(const json& object, const std::string& path, const char* key) {
    const json& value = Member(object, path, key);
    if (!value.is_number_integer())
        throw OffersError((path.empty() ? "" : path + ".") + key + ": must be a whole number");
    return value.get<int>();
}

// For optional keys. A value of the wrong type, such as a string or 2.5, also gives the fallback
// instead of an error.
int WholeOr(const json& object, const char* key, int fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Reads boosters and warps alike. With multipliers false no "coof" is asked for and the factor
// stays 1, which leaves the profit unchanged.
std::vector<ServerOffers::Booster> Offers(const json& market, const std::string& path, const char* key,
                                          bool multipliers) {
    std::vector<ServerOffers::Booster> offers;
    const json& list = Member(market, path, key);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Carries the position in the list, so an error can read "market.skippers[2].id: missing".
        const std::string where = path + "." + key + "[" + std::to_string(i) + "]";
        ServerOffers::Booster offer;
        offer.id = Whole(list[i], where, "id");
        offer.coof = multipliers ? Number(list[i], where, "coof") : 1.0;
        offer.duration = Number(list[i], where, "duration");
        offer.points = Whole(list[i], where, "points");
        // As the server has it: a booster cools down for its running time, a warp not at all.
        offer.cooldown = WholeOr(list[i], "cooldown", multipliers ? static_cast<int>(offer.duration) : 0);
        offers.push_back(offer);
    }
    return offers;
}

} // namespace

// Searches boosters before warps, so an id present in both yields the booster. The pointer leads
// into this object's own lists and ends with them; an unknown id gives null.
const ServerOffers::Booster* ServerOffers::FindMarketItem(int id) const {
    for (const auto* list : {&marketBoosters, &marketWarps})
        for (const auto& offer : *list)
            if (offer.id == id)
                return &offer;
    return nullptr;
}

// Both ends of a band belong to it: one from 4 to 10 covers places 4 and 10. Where bands overlap
// the first listed wins, and a place outside them gives null.
const ServerOffers::RewardBand* ServerOffers::RewardFor(int place) const {
    for (const auto& band : contest.rewards)
        if (place >= band.placeFrom && place <= band.placeTo)
            return &band;
    return nullptr;
}

// Syntax errors are handled in a block of their own, so what it throws does not pass through the
// handlers below and get the source's name twice.
ServerOffers ServerOffers::Parse(const std::string& jsonText, const std::string& source) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        throw OffersError(source + ": not valid JSON: " + error.what());
    }
    try {
        ServerOffers offers;
        const json& investors = Member(root, "", "investors");
        // Filled by position, so the order here must match the fields of Investors; the same goes
        // for the reward bands further down.
        offers.investors = {Whole(investors, "investors", "multiplier"),
                            Whole(investors, "investors", "divider"),
                            Whole(investors, "investors", "divider_power")};

        const json& ads = Member(root, "", "ads_boosters");
        const json& adBooster = Member(ads, "ads_boosters", "multiplier");
        offers.adBooster.coof = Number(adBooster, "ads_boosters.multiplier", "coof");
        offers.adBooster.duration = Number(adBooster, "ads_boosters.multiplier", "duration");
        offers.adBooster.cooldown = Number(adBooster, "ads_boosters.multiplier", "cooldown");
        const json& adSkip = Member(ads, "ads_boosters", "timeskip");
        offers.adTimeSkip.duration = Number(adSkip, "ads_boosters.timeskip", "duration");
        offers.adTimeSkip.cooldown = Number(adSkip, "ads_boosters.timeskip", "cooldown");

        const json& click = Member(root, "", "click_booster");
        // The tap booster's keys differ from those of the ad booster: its factor is "multiplier"
        // and its running time "timer".
        offers.clickBooster.coof = Number(click, "click_booster", "multiplier");
        offers.clickBooster.duration = Number(click, "click_booster", "timer");
        offers.clickBooster.cooldown = Number(click, "click_booster", "cooldown");

        const json& market = Member(root, "", "market");
        offers.marketBoosters = Offers(market, "market", "boosters", true);
        offers.marketWarps = Offers(market, "market", "skippers", false);

        const json& contest = Member(root, "", "contest");
        offers.contest.period = Number(contest, "contest", "period_seconds");
        offers.contest.duration = Number(contest, "contest", "duration_seconds");
        const json& rewards = Member(contest, "contest", "rewards");
        // The places are required; a reward the band does not mention counts as 0.
        for (const json& band : rewards)
            offers.contest.rewards.push_back(
                {Whole(band, "contest.rewards", "place_from"), Whole(band, "contest.rewards", "place_to"),
                 WholeOr(band, "gems", 0), WholeOr(band, "one_day_time_skip", 0),
                 WholeOr(band, "five_day_time_skip", 0), WholeOr(band, "five_x_multiplier", 0)});
        const json& items = Member(contest, "contest", "reward_items");
        offers.contest.oneDayTimeSkipKind = WholeOr(items, "one_day_time_skip", 0);
        offers.contest.fiveDayTimeSkipKind = WholeOr(items, "five_day_time_skip", 0);
        offers.contest.fiveXMultiplierKind = WholeOr(items, "five_x_multiplier", 0);
        return offers;
    } catch (const OffersError& error) {
        // Adds the source to errors raised by the helpers. The handler after it does the same for
        // the JSON library's own errors, such as a list entry read from something that is not a
        // list, so callers need to catch only OffersError for bad content.
        throw OffersError(source + ": " + error.what());
    } catch (const json::exception& error) {
        throw OffersError(source + ": " + error.what());
    }
}

ServerOffers ServerOffers::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw OffersError(
            path.string() +
            ": cannot be read (the development server's configuration; --server-config names another)");
    // An empty file opens without trouble and is then reported by Parse as invalid JSON.
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

std::filesystem::path ServerOffers::DefaultPath() {
    return AppPaths::Resource("devserver/devserver.json");
}

} // namespace idlerig
