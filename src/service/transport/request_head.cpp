#include "service/transport/request_head.h"

#include "service/system/address_text.h"
#include "service/transport/host_and_port.h"

#include <QByteArray>

namespace kestal {

namespace {

bool isIpv6Address(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return sys::isIpv6Address(host);
}

// The proxy's name as the settings file gives it, in either letter case, with "_" and a
// final dot, within the limits of DNS. A dotted IPv4 address passes as a host name too.
constexpr HostNameRules ProxyHostName{
    .upperCase = true, .underscore = true, .finalDot = true, .dnsLimits = true};

constexpr int DefaultProxyPort = 8081;

} // namespace

std::optional<std::string> proxyAddress(std::string_view host, std::string_view port) {
    // A port written with leading zeros has always been read, however many.
    const std::optional<int> number =
        port.empty() ? DefaultProxyPort : readPort(port, PortDigits::Any);
    if (!number)
        return std::nullopt;
    std::string name(host);
    if (isIpv6Address(host))
        name = host.front() == '[' ? name : "[" + name + "]";
    else if (!isHostName(host, ProxyHostName))
        return std::nullopt;
    return "http://" + name + ":" + std::to_string(*number);
}

std::string proxyAuthorizationValue(const std::string& user, const std::string& password) {
    if (user.empty())
        return {};
    return "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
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
