#include "service/transport/host_and_port.h"

#include "service/text/pieces.h"

#include <algorithm>

namespace kestal {
namespace {

constexpr std::size_t MaxLabelBytes = 63;
constexpr std::size_t MaxHostNameBytes = 253;
constexpr int MaxPort = 65535;

bool isLabelCharacter(char c, HostNameRules rules) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           (rules.upperCase && c >= 'A' && c <= 'Z') || (rules.underscore && c == '_');
}

bool isLabel(std::string_view label, HostNameRules rules) {
    if (label.empty())
        return false;
    if (rules.dnsLimits &&
        (label.size() > MaxLabelBytes || label.front() == '-' || label.back() == '-'))
        return false;
    return std::all_of(label.begin(), label.end(),
                       [rules](char c) { return isLabelCharacter(c, rules); });
}

} // namespace

bool isHostName(std::string_view host, HostNameRules rules) {
    if (rules.finalDot && !host.empty() && host.back() == '.')
        host.remove_suffix(1);
    if (host.empty() || (rules.dnsLimits && host.size() > MaxHostNameBytes))
        return false;
    bool labels = true;
    forEachPiece(host, '.', Pieces::All, [&labels, rules](std::string_view label) {
        labels = labels && isLabel(label, rules);
    });
    return labels;
}

std::optional<int> readPort(std::string_view digits, PortDigits length) {
    if (digits.empty() || (length == PortDigits::AtMostFive && digits.size() > 5))
        return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past the range the value stays past it: no number of digits overflows.
        value = std::min(value * 10 + (c - '0'), MaxPort + 1);
    }
    if (value < 1 || value > MaxPort)
        return std::nullopt;
    return value;
}

std::optional<HostAndPort> splitHostAndPort(std::string_view authority) {
    std::size_t hostEnd = authority.rfind(':');
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        hostEnd = close + 1 < authority.size() ? close + 1 : std::string_view::npos;
        if (hostEnd != std::string_view::npos && authority[hostEnd] != ':')
            return std::nullopt;
    }
    HostAndPort parts{authority.substr(0, hostEnd), std::nullopt};
    if (hostEnd != std::string_view::npos)
        parts.port = authority.substr(hostEnd + 1);
    return parts;
}

} // namespace kestal
