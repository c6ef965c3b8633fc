#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// What the version service's answer asks of the window.
struct UpdateDecision {
    bool offer = false;            // ask the customer whether to download a newer version
    std::string downloadUrl;       // the address handed to the browser when they accept
    std::string announced;         // the version the answer names; "-1" when it names none
    const char* refusal = nullptr; // why a version other than ours is not offered
};

// The key of the answer that holds the download address for the platform `osName` names:
// "URLMacOSX" on "MacOSX", "URLWindows" on "Windows", and "URLLinux" for any other (a Linux
// build), so that a customer is never sent to a program for another system.
std::string_view downloadKeyFor(std::string_view osName);

// The answer names a version (its last "LastVersion" line) that differs from `appVersion`
// once blanks and control characters are trimmed from both: that is a newer version to
// offer, whatever its order, but only with a download address that may be opened: the value
// of the platform's key (downloadKeyFor), used only when it is an https address of one of
// `downloadHosts` (usableDownloadAddress). An announcement without such an address is no
// announcement: it would ask a question that leads nowhere, or somewhere the vendor never
// sent anyone.
UpdateDecision decideUpdate(std::string_view answer, std::string_view appVersion,
                            std::string_view osName, const std::vector<std::string>& downloadHosts);

} // namespace kestal
