#pragma once

#include <optional>
#include <string_view>

namespace kestal {

// What a host name may hold beyond the plain form: labels of ASCII lower-case letters,
// digits and "-", none empty, separated by single dots. Each caller names what it admits.
struct HostNameRules {
    bool upperCase = false;  // capital ASCII letters
    bool underscore = false; // "_" in a label, as some internal names have it
    bool finalDot = false;   // one dot at the end: the DNS root written out
    bool dnsLimits = false;  // labels of at most 63 bytes that neither start nor end with
                             // "-", and 253 bytes in all without the final dot
};

bool isHostName(std::string_view host, HostNameRules rules = {});

// How many digits a port may be written with: at most five, or with any number of
// leading zeros.
enum class PortDigits {
    AtMostFive,
    Any,
};

// The port that `digits` writes: ASCII decimal digits only (no sign, no blank), a value from
// 1 to 65535. Nothing for anything else, the empty text among them.
std::optional<int> readPort(std::string_view digits, PortDigits length = PortDigits::AtMostFive);

// The parts of an authority without user information: "host", "host:port" or
// "[IPv6 address]:port".
struct HostAndPort {
    std::string_view host;                // before the last ":"; an IPv6 address keeps its brackets
    std::optional<std::string_view> port; // after it, possibly empty; nothing without a ":"
};

// Nothing when a "[" is not closed or the "]" is followed by anything but ":" and the port.
std::optional<HostAndPort> splitHostAndPort(std::string_view authority);

} // namespace kestal
