#include "service/transport/request_head.h"

#include "service/text/base64.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>

namespace kestal {

namespace {

bool isIpv6Address(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // inet_pton reads a C string: it would judge only the part before a NUL, and libcurl,
    // also reading up to it, would be handed an address cut short.
    if (host.find('\0') != std::string_view::npos)
        return false;
    in6_addr address{};
    return ::inet_pton(AF_INET6, std::string(host).c_str(), &address) == 1;
}

bool isLabel(std::string_view label) {
    const auto allowed = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; };
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(), allowed);
}

// Letters, digits, "-" and "_" in dot-separated labels; a final dot is allowed. A dotted
// IPv4 address passes as a host name too.
bool isHostName(std::string_view host) {
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    if (host.empty() || host.size() > 253)
        return false;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        if (!isLabel(host.substr(start, end - start)))
            return false;
        if (end == host.size())
            return true;
        start = end + 1;
    }
}

std::optional<int> proxyPort(std::string_view port) {
    if (port.empty())
        return 8081;
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> proxyAddress(std::string_view host, std::string_view port) {
    const std::optional<int> number = proxyPort(port);
    if (!number)
        return std::nullopt;
    std::string name(host);
    if (isIpv6Address(host))
        name = host.front() == '[' ? name : "[" + name + "]";
    else if (!isHostName(host))
        return std::nullopt;
    return "http://" + name + ":" + std::to_string(*number);
}

std::string proxyAuthorizationValue(const std::string& user, const std::string& password) {
    if (user.empty())
        return {};
    return "Basic " + base64(user + ":" + password);
}

std::vector<std::string> requestHeaderLines(const RequestUrl& url, Route route,
                                            const std::string& proxyAuthorization,
                                            std::optional<std::size_t> postBodySize) {
    const bool plainProxy = route == Route::PlainProxy;
    std::vector<std::string> lines{"Host: " + hostHeaderValue(url)};
    if (plainProxy && !proxyAuthorization.empty())
        lines.emplace_back("Proxy-Authorization: " + proxyAuthorization);
    lines.emplace_back("Keep-Alive: 300");
    lines.emplace_back(plainProxy ? "Proxy-Connection: keep-alive" : "Connection: keep-alive");
    // Two User-Agent lines, the generic one first: the services have always seen both.
    lines.emplace_back("User-Agent: Mozilla/4.0 (compatible; Synapse)");
    if (postBodySize && *postBodySize > 0) {
        lines.emplace_back("Content-Type: application/x-www-form-urlencoded");
        lines.emplace_back("Content-Length: " + std::to_string(*postBodySize));
    }
    lines.emplace_back("User-Agent: Desktop Kestal");
    lines.emplace_back("Cache-Control: no-cache");
    return lines;
}

std::vector<std::string> connectHeaderLines(const std::string& proxyAuthorization) {
    if (proxyAuthorization.empty())
        return {};
    return {"Proxy-Authorization: " + proxyAuthorization};
}

} // namespace kestal
