/*
 * Gathers the links in one pass: the mail from the optional configuration, the store page from the
 * package identifier and the web pages from the server environment.
 */
#include "screens/support/SupportLinks.h"

#include "engine/AppConfig.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "net/BuildSettings.h"
#include "net/GlobalConstant.h"

#include <fmt/format.h>

namespace idlerig {

SupportLinks SupportLinks::From(const AppConfig* config, const EnvironmentSettings& environment,
                                const DeviceInfo& device) {
    SupportLinks links;
    // A missing configuration counts as an empty setting: both end in the warning and leave
    // `sendEmailUrl` empty, while the other links are still filled.
    const std::string mail = config ? config->GetString("/support/mail", "") : std::string();
    if (mail.empty())
        Log::Warning(
            "No support mail address in the configuration (/support/mail): the mail links stay shut");
    else
        links.sendEmailUrl = fmt::format("mailto:{}", mail);
    links.rateAppUrl = GlobalConstant::rateAppUrl(device.PackageId());
    links.privacyPolicyUrl = environment.PrivacyPolicyUrl();
    links.termsOfUseUrl = environment.TermsOfUseUrl();
    links.licencesUrl = environment.LicencesUrl();
    return links;
}

} // namespace idlerig
