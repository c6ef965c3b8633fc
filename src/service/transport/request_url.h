#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestal {

// The parts of an http or https URL that the request head is made of.
struct RequestUrl {
    std::string scheme; // "http" or "https", lower case
    std::string host;   // as written in the URL (an IPv6 address keeps its brackets)
    int port = 0;       // the written port, or the scheme's default
    std::string target; // path and query exactly as written, "/" when there is no path
};

// Parses an absolute http or https URL. Nothing for another scheme, a bad port, an empty
// host or one holding "%", or a blank or control byte anywhere (the target goes verbatim
// on the wire).
std::optional<RequestUrl> parseRequestUrl(std::string_view url);

// The value of the Host line: the host, with ":" and the port unless the port is 80.
std::string hostHeaderValue(const RequestUrl& url);

// The target sent to a proxy: scheme, host and port always written, then the target.
std::string absoluteTarget(const RequestUrl& url);

// scheme://host:port/ — what the connection is made to, without path or query.
std::string connectionUrl(const RequestUrl& url);

} // namespace kestal
