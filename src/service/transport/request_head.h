#pragma once

#include "service/transport/request_url.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// How one request reaches its server.
enum class Route {
    Direct,      // straight to the server
    PlainProxy,  // plain HTTP handed to the proxy with an absolute target
    ProxyTunnel, // HTTPS through a CONNECT tunnel; inside it the head of a direct request
};

// The proxy as libcurl takes it: "http://host:port", the port 8081 when none is set.
// Nothing when the host is not a host name, an IPv4 address or an IPv6 address (bracketed
// or not), or when the port is not a whole number from 1 to 65535: such settings must not
// be able to send a request anywhere else.
std::optional<std::string> proxyAddress(std::string_view host, std::string_view port);

// "Basic " + the Base64 of user ":" password, or empty when the user is empty (no line is sent).
std::string proxyAuthorizationValue(const std::string& user, const std::string& password);

// The header lines after the request line, in wire order, without the final empty line.
// `postBodySize` is set for a POST; its Content-Type and Content-Length lines are written
// only for a non-empty body.
std::vector<std::string> requestHeaderLines(const RequestUrl& url, Route route,
                                            const std::string& proxyAuthorization,
                                            std::optional<std::size_t> postBodySize);

// The header lines of the CONNECT request that opens a tunnel, after its request line.
std::vector<std::string> connectHeaderLines(const std::string& proxyAuthorization);

} // namespace kestal
