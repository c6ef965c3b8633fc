#include "service/update/update_decision.h"

#include "service/text/blanks.h"
#include "service/text/key_value.h"
#include "service/update/download_address.h"

namespace kestal {

std::string_view downloadKeyFor(std::string_view osName) {
    if (osName == "MacOSX")
        return "URLMacOSX";
    if (osName == "Windows")
        return "URLWindows";
    return "URLLinux";
}

UpdateDecision decideUpdate(std::string_view answer, std::string_view appVersion,
                            std::string_view osName,
                            const std::vector<std::string>& downloadHosts) {
    const Lines lines = splitLines(answer);
    UpdateDecision decision;
    decision.announced = ExtractValue(lines, "LastVersion");
    if (decision.announced == "-1" || trimBlanks(decision.announced) == trimBlanks(appVersion))
        return decision;
    const std::string address = ExtractValue(lines, downloadKeyFor(osName));
    if (address == "-1") {
        decision.refusal = "no download address";
        return decision;
    }
    if (const auto usable = usableDownloadAddress(address, downloadHosts, &decision.refusal)) {
        decision.offer = true;
        decision.downloadUrl = *usable;
    }
    return decision;
}

} // namespace kestal
