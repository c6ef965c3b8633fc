#include "service/transport/request_url.h"

#include "service/text/ascii_case.h"
#include "service/text/control_bytes.h"

#include <algorithm>
#include <cctype>

namespace kestal {
namespace {

bool hasBlankOrControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c == ' ' || isControlByte(c); });
}

std::optional<int> parsePort(std::string_view digits, int defaultPort) {
    if (digits.empty())
        return defaultPort;
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(),
                                          [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const int port = std::stoi(std::string(digits));
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Splits "host[:port]" (userinfo already removed); an IPv6 host is bracketed.
bool splitHostPort(std::string_view hostPort, int defaultPort, RequestUrl& out) {
    std::size_t hostEnd = hostPort.rfind(':');
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos)
            return false;
        hostEnd = close + 1 < hostPort.size() ? close + 1 : std::string_view::npos;
        if (hostEnd != std::string_view::npos && hostPort[hostEnd] != ':')
            return false;
    }
    out.host = std::string(hostPort.substr(0, hostEnd));
    // libcurl decodes a percent escape in a host and would connect to another name than the
    // one our Host line carries; no host of these services needs one.
    if (out.host.find('%') != std::string::npos)
        return false;
    const auto port = parsePort(hostEnd == std::string_view::npos ? std::string_view{}
                                                                  : hostPort.substr(hostEnd + 1),
                                defaultPort);
    if (!port || out.host.empty() || out.host == "[]")
        return false;
    out.port = *port;
    return true;
}

} // namespace

std::optional<RequestUrl> parseRequestUrl(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || hasBlankOrControl(url))
        return std::nullopt;
    RequestUrl out;
    out.scheme = asciiLowered(url.substr(0, schemeEnd));
    if (out.scheme != "http" && out.scheme != "https")
        return std::nullopt;
    // A "#" and what follows it stay in the target as written: the server decides.
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!splitHostPort(authority, out.scheme == "https" ? 443 : 80, out))
        return std::nullopt;
    const std::string_view target = rest.substr(authorityEnd);
    // Appended, not inserted in front: GCC 12 at -O3 takes the insert for an overlapping copy.
    out.target = target.empty() || target.front() != '/' ? std::string("/").append(target)
                                                         : std::string(target);
    return out;
}

std::string hostHeaderValue(const RequestUrl& url) {
    return url.port == 80 ? url.host : url.host + ":" + std::to_string(url.port);
}

std::string absoluteTarget(const RequestUrl& url) {
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port) + url.target;
}

std::string connectionUrl(const RequestUrl& url) {
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port) + "/";
}

} // namespace kestal
