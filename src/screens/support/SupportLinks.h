#pragma once
// Where the support popup's and the no-access popup's links lead: the support mail ("mailto:" and
// the address of the setting "/support/mail"), the store page of the app ("market://details?id="
// and the package identifier), and the privacy policy, terms of use and licences pages of the game
// server's main address. A missing mail setting leaves that link empty (it is then not opened).

#include <string>

namespace idlerig {

class AppConfig;
class DeviceInfo;
struct EnvironmentSettings;

struct SupportLinks {
    std::string sendEmailUrl;
    std::string rateAppUrl;
    std::string privacyPolicyUrl;
    std::string termsOfUseUrl;
    std::string licencesUrl;

    static SupportLinks From(const AppConfig* config, const EnvironmentSettings& environment,
                             const DeviceInfo& device);
};

} // namespace idlerig
