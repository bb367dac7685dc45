/*
 * Converts a booster record between JSON, its text-named kinds and the objects used for mining.
 * Type and status stay as text in the record, so loading accepts unknown names and they show up as
 * an empty optional when parsed. Each conversion creates a new object and leaves the record
 * unchanged.
 */
#include "persistence/AvailableBoosterResponse.h"

#include "persistence/JsonValues.h"

#include <array>

namespace idlerig {
namespace {

// The position is the enumeration value: ParseName casts the index and BoosterTypeName indexes by
// value. Reordering either list or its enumeration alone would swap meanings.
constexpr std::array<std::string_view, 2> kTypeNames{"multiplier", "timeskip"};
constexpr std::array<std::string_view, 3> kStatusNames{"active", "kept", "cooldown"};

// E appears in no parameter, so callers must name it; N is deduced from the list.
template <typename E, std::size_t N>
std::optional<E> ParseName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace

std::optional<BoosterType> ParseBoosterType(std::string_view name) {
    return ParseName<BoosterType>(kTypeNames, name);
}

std::optional<BoosterStatus> ParseBoosterStatus(std::string_view name) {
    return ParseName<BoosterStatus>(kStatusNames, name);
}

std::string_view BoosterTypeName(BoosterType type) {
    // at() throws std::out_of_range for a value cast from outside the enumeration. The view points
    // at a literal, so it does not expire.
    return kTypeNames.at(static_cast<std::size_t>(type));
}

// Does not look at booster_type, so the caller must choose between this and ParseToWarp.
std::shared_ptr<FiniteBooster> AvailableBoosterResponse::ParseToFiniteBooster() const {
    auto booster = std::make_shared<FiniteBooster>();
    booster->coof = static_cast<float>(coof);
    booster->duration = duration;
    booster->id = id;
    booster->startTime = start_time;
    booster->boosterType = booster_type;
    return booster;
}

std::shared_ptr<WarpTimeEffect> AvailableBoosterResponse::ParseToWarp() const {
    auto warp = std::make_shared<WarpTimeEffect>();
    // The same duration field that gives a booster its length is the time skipped here.
    warp->skipTime = duration;
    warp->useTime = start_time;
    warp->id = id;
    warp->cooldown = cooldown;
    return warp;
}

nlohmann::ordered_json AvailableBoosterResponse::ToJsonValue() const {
    // ordered_json keeps the order of insertion, where plain json would sort the keys.
    nlohmann::ordered_json j;
    j["id"] = id;
    j["booster_type"] = booster_type;
    j["status"] = status;
    j["start_time"] = start_time;
    j["title"] = title;
    j["description"] = description;
    j["coof"] = coof;
    j["duration"] = duration;
    j["cooldown"] = cooldown;
    j["viewing_ads"] = viewing_ads;
    return j;
}

std::shared_ptr<AvailableBoosterResponse> AvailableBoosterResponse::FromJsonValue(const nlohmann::json& j) {
    using json_values::Read;
    // Starts from the defaults, which Read leaves in place for a missing or null key. If a Read
    // throws, the half-filled record is dropped. The keys must match those in ToJsonValue, or
    // saved values would not load again.
    auto r = std::make_shared<AvailableBoosterResponse>();
    Read(j, "id", r->id);
    Read(j, "booster_type", r->booster_type);
    Read(j, "status", r->status);
    Read(j, "start_time", r->start_time);
    Read(j, "title", r->title);
    Read(j, "description", r->description);
    Read(j, "coof", r->coof);
    Read(j, "duration", r->duration);
    Read(j, "cooldown", r->cooldown);
    Read(j, "viewing_ads", r->viewing_ads);
    return r;
}

} // namespace idlerig
