#include "service/settings/endpoints.h"

#include "build_config.h"
#include "service/system/environment.h"
#include "service/text/ascii_case.h"

#include <string_view>
#include <utility>

namespace kestal {
namespace {

std::string overridden(const char* variable, std::string builtUrl) {
    std::string value = sys::environmentVariable(variable).value_or(std::string());
    return value.empty() ? std::move(builtUrl) : value;
}

} // namespace

Endpoints endpointsFor(bool recetteMode) {
    const std::string accountHost =
        recetteMode ? build::AccountHostStaging : build::AccountHostProduction;
    const std::string callbackHost =
        recetteMode ? build::CallbackHostStaging : build::CallbackHostProduction;
    return {
        overridden("KESTAL_ACCOUNT_URL",
                   "https://" + accountHost + "/webapp/wcs/stores/controller/json/api/request"),
        overridden("KESTAL_CALLBACK_URL", "http://" + callbackHost + ":81/button"),
        overridden("KESTAL_VERSION_URL", "http://" + callbackHost + ":81/CheckDesktopVersion"),
    };
}

std::optional<std::string> insecureAccountServiceURL() {
    for (const bool recetteMode : {false, true}) {
        const std::string url = endpointsFor(recetteMode).AccountServiceURL;
        if (!startsWithIgnoringAsciiCase(url, "https://"))
            return url;
    }
    return std::nullopt;
}

std::string certificateAuthorityFile() {
    return sys::environmentVariable("KESTAL_CA_FILE").value_or(std::string());
}

} // namespace kestal
