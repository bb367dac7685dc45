/*
 * Turns the JSON text of the mining settings into a checked SettingsSO, or throws a SettingsError
 * at the first field that does not fit. Load reads the file and hands its text to Parse with the
 * path as the source. Parse walks the JSON tree through a Reader, whose typed getters combine
 * lookup, type check and range check and build the message from the source, the field path and the
 * problem. A SettingsSO is returned only once the whole tree has passed, so a caller does not see
 * half-filled settings.
 */
#include "mining/SettingsSO.h"

#include "engine/AppPaths.h"
#include "engine/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace idlerig {

namespace {

using nlohmann::json;

// Holds no JSON itself: each getter takes the object to look in, the path text leading to it (with
// its closing dot) and the key, so path + key names the field in a message.
class Reader {
public:
    explicit Reader(std::string_view source) : _source(source) {}

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw SettingsError(_source + ": " + field + ": " + problem);
    }

    // The reference points into the caller's JSON tree and is valid only while that tree lives;
    // Parse keeps root until it returns.
    const json& Member(const json& object, const std::string& path, const char* key) const {
        auto it = object.find(key);
        if (it == object.end())
            Fail(path + key, "missing");
        return *it;
    }

    double Number(const json& object, const std::string& path, const char* key) const {
        const json& value = Member(object, path, key);
        if (!value.is_number())
            Fail(path + key, "must be a number");
        double number = value.get<double>();
        if (!std::isfinite(number))
            Fail(path + key, "must be finite");
        return number;
    }

    // The bound itself is refused. For basePeriod with bound 0, a value of -2 gives
    // "miners[3].basePeriod: must be above 0 (is -2)".
    double Above(const json& object, const std::string& path, const char* key, double bound) const {
        double number = Number(object, path, key);
        if (!(number > bound))
            Fail(path + key, "must be above " + Text(bound) + " (is " + Text(number) + ")");
        return number;
    }

    // Unlike Above, this accepts the bound itself, so a prestigeCoef of 0 passes.
    double AtLeast(const json& object, const std::string& path, const char* key, double bound) const {
        double number = Number(object, path, key);
        if (number < bound)
            Fail(path + key, "must be at least " + Text(bound) + " (is " + Text(number) + ")");
        return number;
    }

    // The type is checked before the value: 5.0 is a floating-point number in JSON and is refused.
    // The value is read as 64 bits first, so 2147483648 is reported as out of range instead of
    // being cut to 32 bits.
    std::int32_t Int32(const json& object, const std::string& path, const char* key) const {
        const json& value = Member(object, path, key);
        if (!value.is_number_integer())
            Fail(path + key, "must be a whole number");
        auto number = value.get<std::int64_t>();
        if (number < INT32_MIN || number > INT32_MAX)
            Fail(path + key, "out of the 32-bit range");
        return static_cast<std::int32_t>(number);
    }

    std::string Text(const json& object, const std::string& path, const char* key) const {
        const json& value = Member(object, path, key);
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            Fail(path + key, "must be a non-empty text");
        return value.get<std::string>();
    }

private:
    // Streams with the default six significant digits, so a bound of 0.0 reads "0" in a message,
    // where std::to_string would print "0.000000".
    static std::string Text(double number) {
        std::ostringstream out;
        out << number;
        return out.str();
    }

    std::string _source;
};

} // namespace

SettingsSO SettingsSO::Parse(std::string_view jsonText, std::string_view source) {
    Reader reader(source);
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        throw SettingsError(std::string(source) + ": not valid JSON: " + error.what());
    }
    // Checked before the first lookup: in a list or a plain value, find would come up empty and
    // the message would blame a missing field.
    if (!root.is_object())
        reader.Fail("(root)", "must be an object");

    SettingsSO settings;

    const json& core = reader.Member(root, "", "coreProtoSettings");
    if (!core.is_object())
        reader.Fail("coreProtoSettings", "must be an object");
    CoreProtoSettings coreSettings;
    coreSettings.initialAmount = reader.Int32(core, "coreProtoSettings.", "initialAmount");
    coreSettings.prestigeCoef = reader.AtLeast(core, "coreProtoSettings.", "prestigeCoef", 0.0);
    coreSettings.upgradeBaseNumber = reader.Above(core, "coreProtoSettings.", "upgradeBaseNumber", 0.0);
    settings.coreProtoSettings = std::make_shared<const CoreProtoSettings>(coreSettings);

    const json& miners = reader.Member(root, "", "miners");
    if (!miners.is_array())
        reader.Fail("miners", "must be a list");
    if (miners.size() != AllMinerTypes.size())
        reader.Fail("miners", "must hold " + std::to_string(AllMinerTypes.size()) +
                                  " lines, one per currency (holds " + std::to_string(miners.size()) + ")");

    // Indexed by the MinerType value, 0 to 9. Ten entries with no repeat mean that each currency
    // has its line, so a missing one needs no check of its own.
    std::array<bool, AllMinerTypes.size()> seen{};
    for (std::size_t i = 0; i < miners.size(); ++i) {
        const json& entry = miners[i];
        std::string path = "miners[" + std::to_string(i) + "].";
        if (!entry.is_object())
            reader.Fail(path.substr(0, path.size() - 1), "must be an object");

        MinerSettings line;
        std::string name = reader.Text(entry, path, "name");
        auto type = ParseMinerType(name);
        if (!type)
            reader.Fail(path + "name", "\"" + name + "\" is not a currency line");
        // The enum value serves only for the duplicate check; the lines stay in the order of the
        // JSON list.
        auto index = static_cast<std::size_t>(*type);
        if (seen[index])
            reader.Fail(path + "name", "\"" + name + "\" appears twice");
        seen[index] = true;
        line.name = *type;

        line.initialRevenue = reader.Above(entry, path, "initialRevenue", 0.0);
        // A period of 0 would make the mining frequency infinite.
        line.basePeriod = reader.Above(entry, path, "basePeriod", 0.0);
        // The rig price formulas divide by rigCostMultiplier - 1.
        line.rigCostMultiplier = reader.Above(entry, path, "rigCostMultiplier", 1.0);
        line.rigBaseCost = reader.Above(entry, path, "rigBaseCost", 0.0);
        line.currencyIcon = reader.Text(entry, path, "currencyIcon");
        line.upgradeBaseCost = reader.Above(entry, path, "upgradeBaseCost", 0.0);
        line.botCostBtc = reader.Above(entry, path, "botCostBtc", 0.0);
        settings.miners.push_back(std::move(line));
    }
    return settings;
}

// A failed read is reported with the path and the reader's own error text, as a SettingsError like
// the ones from Parse.
SettingsSO SettingsSO::Load(const std::filesystem::path& path) {
    // The designer's settings are a few KB; a file far longer is not read.
    auto text = AtomicFile::ReadAtMost(path, 16 * 1024 * 1024);
    if (!text)
        throw SettingsError("mining settings: cannot read " + path.string() + " (" + text.error + ")");
    return Parse(text.content, path.string());
}

std::filesystem::path SettingsSO::DefaultAssetPath() {
    return AppPaths::Resource("assets/mining/settings.json");
}

} // namespace idlerig
