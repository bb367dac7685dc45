/*
 * Turns configuration text into the settings of the ad and analytics services, refusing values
 * whose shape is wrong. Each loader fetches its two strings first and then passes them through
 * Checked, so a missing second key is reported before a malformed first one.
 */
#include "services/ServicesConfig.h"

#include <algorithm>
#include <cctype>

namespace idlerig {
namespace {

// The cast matters because the cctype functions are undefined for negative char values. Empty text
// passes, so callers test the length as well.
bool All(const std::string& text, auto predicate) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return predicate(static_cast<unsigned char>(c)); });
}

// Returns the same reference it was given, so the value must outlive the call; the loaders copy it
// into their settings at once.
const std::string& Checked(const AppConfig& config, const std::string& key, const std::string& value,
                           bool valid, const char* form) {
    if (!valid)
        throw AppConfigError(config.Source() + ": " + key + " must be " + form);
    return value;
}

// 32 hex digits and 4 dashes make 36 characters, with the dashes at indexes 8, 13, 18 and 23.
// Upper and lower case are both accepted.
bool IsUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

ApplovinSettings LoadApplovinSettings(const AppConfig& config) {
    const auto sdkKey = config.GetString("/applovin/sdk_key");
    const auto adUnit = config.GetString("/applovin/ad_unit_id");
    ApplovinSettings settings;
    settings.sdkKey = Checked(config, "/applovin/sdk_key", sdkKey,
                              sdkKey.size() == 86 &&
                                  All(sdkKey, [](int c) { return std::isalnum(c) || c == '-' || c == '_'; }),
                              "86 characters of letters, digits, '-' and '_'");
    settings.adUnitId = Checked(
        config, "/applovin/ad_unit_id", adUnit,
        adUnit.size() == 16 && All(adUnit, [](int c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }),
        "16 lowercase hexadecimal digits");
    return settings;
}

DevToDevSettings LoadDevToDevSettings(const AppConfig& config) {
    const auto id = config.GetString("/devtodev/application_id");
    const auto secret = config.GetString("/devtodev/secret");
    DevToDevSettings settings;
    settings.applicationId =
        Checked(config, "/devtodev/application_id", id, IsUuid(id), "a UUID (8-4-4-4-12 hex digits)");
    settings.secret = Checked(config, "/devtodev/secret", secret,
                              secret.size() == 32 && All(secret, [](int c) { return std::isalnum(c); }),
                              "32 letters and digits");
    return settings;
}

} // namespace idlerig
