#pragma once

#include <string>
#include <string_view>

namespace kestal {

// What the version service's answer asks of the window.
struct UpdateDecision {
    bool offer = false;      // a version other than ours is announced: ask the customer
    std::string downloadUrl; // the platform's download address, when it is a web address
};

// The answer names a version (its last "LastVersion" line) that differs from `appVersion`
// once blanks and control characters are trimmed from both: that is a newer version to
// offer, whatever its order. The download address is the "URLMacOSX" value on "MacOSX" and
// the "URLWindows" value elsewhere; only an absolute http or https address with a host is
// kept, so that no local file or other scheme is ever handed to the browser.
UpdateDecision decideUpdate(std::string_view answer, std::string_view appVersion,
                            std::string_view osName);

// Whether `address` is an absolute http or https address with a host.
bool isWebAddress(std::string_view address);

} // namespace kestal
