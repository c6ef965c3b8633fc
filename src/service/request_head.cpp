#include "service/request_head.h"

#include "service/base64.h"

namespace kestal {

std::string ProxyAddress(const std::string& host, const std::string& port) {
    const bool bareIpv6 = host.find(':') != std::string::npos && host.front() != '[';
    return "http://" + (bareIpv6 ? "[" + host + "]" : host) + ":" + (port.empty() ? "8081" : port);
}

std::string ProxyAuthorizationValue(const std::string& user, const std::string& password) {
    if (user.empty())
        return {};
    return "Basic " + Base64(user + ":" + password);
}

std::vector<std::string> RequestHeaderLines(const RequestUrl& url, Route route,
                                            const std::string& proxyAuthorization,
                                            std::optional<std::size_t> postBodySize) {
    const bool plainProxy = route == Route::PlainProxy;
    std::vector<std::string> lines{"Host: " + HostHeaderValue(url)};
    if (plainProxy && !proxyAuthorization.empty())
        lines.push_back("Proxy-Authorization: " + proxyAuthorization);
    lines.push_back("Keep-Alive: 300");
    lines.push_back(plainProxy ? "Proxy-Connection: keep-alive" : "Connection: keep-alive");
    // Two User-Agent lines, the generic one first: the services have always seen both.
    lines.push_back("User-Agent: Mozilla/4.0 (compatible; Synapse)");
    if (postBodySize && *postBodySize > 0) {
        lines.push_back("Content-Type: application/x-www-form-urlencoded");
        lines.push_back("Content-Length: " + std::to_string(*postBodySize));
    }
    lines.push_back("User-Agent: Desktop Kestal");
    lines.push_back("Cache-Control: no-cache");
    return lines;
}

std::vector<std::string> ConnectHeaderLines(const std::string& proxyAuthorization) {
    if (proxyAuthorization.empty())
        return {};
    return {"Proxy-Authorization: " + proxyAuthorization};
}

} // namespace kestal
