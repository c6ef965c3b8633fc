#pragma once

#include "service/transport/network_module.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestal {

// The proxy settings proxyhost, proxyport, proxyuser and proxypass.
struct ProxySettings {
    std::string host, port, user, pass;
};

// Every answer of this program's services is small: a larger one is a failed exchange.
inline constexpr std::size_t MaxAnswerBytes = std::size_t{1024} * 1024;

// The bounds an exchange starts with: each wait for the server, and the whole exchange, so
// that a server sending a byte now and then cannot keep it alive without end. Only tests
// change them, to keep their slow cases short.
struct ExchangeBounds {
    std::chrono::milliseconds readTimeout{11000};
    std::chrono::milliseconds exchangeLimit{30000};
};
ExchangeBounds& defaultExchangeBounds();

// What a request is, for the log line of its exchange: the service and the request's
// operation code ("LoginEC", "SALT", "icon", "version check"...).
struct RequestLabel {
    std::string service;
    std::string operation;
};

struct TransportOptions {
    // Empty when no proxy is used; otherwise called afresh for every request, so that an
    // edited settings file takes effect at the next request. An empty host means no proxy,
    // an empty port means "8081".
    std::function<ProxySettings()> proxy;
    // PEM bundle that HTTPS servers are verified against; empty: the system's authorities.
    std::string caFile;
    // Bound of every wait for data from the server, the connection attempt included.
    std::chrono::milliseconds readTimeout = defaultExchangeBounds().readTimeout;
    // Bound of the whole exchange; reaching it ends the exchange as a time-out does.
    std::chrono::milliseconds exchangeLimit = defaultExchangeBounds().exchangeLimit;
    // A larger answer body fails the exchange and nothing of it is handed back.
    std::size_t maxBodyBytes = MaxAnswerBytes;
    // Asked before the exchange starts and again and again while it runs: true sends
    // nothing, or ends the exchange under way at once, as a time-out would.
    std::function<bool()> abandoned;
    RequestLabel label;
};

// How one exchange ended.
struct ExchangeOutcome {
    bool complete = false; // finished without a transport error
    network::Failure failure = network::Failure::None;
    long httpStatus = 0; // 0 when no status line came
};

// Both run one HTTP/1.0 exchange on a connection of their own, append the answer body to
// `response` whatever its status (also the part that arrived before the connection broke
// off mid-body or a bound ended it), set `requestStartTime` to the local time of day at the start
// (milliseconds since midnight),
// and log one line (kestal.transport) with the label, the outcome, the time and the size.
// They never throw. Only http and https URLs are served; redirects are not followed. A
// proxy whose host is not a host name or an address, or whose port is not a whole number
// from 1 to 65535, fails the exchange before anything is sent. Safe to call from several
// threads.

// GET of url + "?" + data; the "?" is sent also when data is empty.
ExchangeOutcome sendGet(const TransportOptions& options, const std::string& url,
                        const std::string& data, std::string& response,
                        std::int32_t& requestStartTime);

// POST of data, unchanged, as an application/x-www-form-urlencoded body. The body is sent
// from `data` itself; the transport keeps no copy of it.
ExchangeOutcome sendPost(const TransportOptions& options, const std::string& url,
                         std::string_view data, std::string& response,
                         std::int32_t& requestStartTime);

// The same, with the outcome reduced to whether the exchange finished without a transport
// error.
bool ProxyHttpGetURL(const TransportOptions& options, const std::string& url,
                     const std::string& data, std::string& response,
                     std::int32_t& requestStartTime);
bool ProxyHttpPostURL(const TransportOptions& options, const std::string& url,
                      std::string_view data, std::string& response, std::int32_t& requestStartTime);

// The log's words for a failure.
const char* failureText(network::Failure failure);

} // namespace kestal
