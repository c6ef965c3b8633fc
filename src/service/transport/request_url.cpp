#include "service/transport/request_url.h"

#include "service/text/ascii_case.h"
#include "service/text/control_bytes.h"
#include "service/transport/host_and_port.h"

#include <algorithm>

namespace kestal {
namespace {

bool hasBlankOrControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c == ' ' || isControlByte(c); });
}

// Reads "host[:port]" (userinfo already removed); an IPv6 host is bracketed. An empty port,
// written or not, is the scheme's.
bool readHostAndPort(std::string_view authority, int defaultPort, RequestUrl& out) {
    const std::optional<HostAndPort> parts = splitHostAndPort(authority);
    if (!parts)
        return false;
    out.host = std::string(parts->host);
    // libcurl decodes a percent escape in a host and would connect to another name than the
    // one our Host line carries; no host of these services needs one.
    if (out.host.find('%') != std::string::npos)
        return false;
    const std::string_view written = parts->port.value_or(std::string_view{});
    const std::optional<int> port = written.empty() ? defaultPort : readPort(written);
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
    if (!readHostAndPort(authority, out.scheme == "https" ? 443 : 80, out))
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
