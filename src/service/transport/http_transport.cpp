#include "service/transport/http_transport.h"

#include "service/transport/network_loader.h"
#include "service/transport/request_head.h"
#include "service/transport/request_url.h"
#include "service/work_meter.h"

#include <optional>

namespace kestal {
namespace {

struct Request {
    RequestUrl url;
    std::optional<std::string_view> postBody; // set for a POST; the caller's bytes, not a copy
    Route route = Route::Direct;
    std::string proxyUrl;
    std::string proxyAuthorization;
};

// False when the proxy settings name no usable proxy: then nothing may be sent at all.
bool chooseRoute(const TransportOptions& options, Request& request) {
    if (!options.proxy)
        return true;
    const ProxySettings proxy = options.proxy();
    if (proxy.host.empty())
        return true;
    std::optional<std::string> address = proxyAddress(proxy.host, proxy.port);
    if (!address)
        return false;
    request.route = request.url.scheme == "https" ? Route::ProxyTunnel : Route::PlainProxy;
    request.proxyUrl = std::move(*address);
    request.proxyAuthorization = proxyAuthorizationValue(proxy.user, proxy.pass);
    return true;
}

// Everything that goes on the wire is decided here; the network module only drives
// libcurl to put it there.
network::PreparedExchange prepare(const TransportOptions& options, const Request& request) {
    network::PreparedExchange exchange;
    exchange.connectionUrl = connectionUrl(request.url);
    exchange.target =
        request.route == Route::PlainProxy ? absoluteTarget(request.url) : request.url.target;
    exchange.postBody = request.postBody;
    exchange.route = request.route;
    exchange.proxyUrl = request.proxyUrl;
    std::optional<std::size_t> postSize;
    if (request.postBody)
        postSize = request.postBody->size();
    exchange.serverHeaders =
        requestHeaderLines(request.url, request.route, request.proxyAuthorization, postSize);
    exchange.connectHeaders = connectHeaderLines(request.proxyAuthorization);
    exchange.caFile = options.caFile;
    exchange.readTimeout = options.readTimeout;
    exchange.exchangeLimit = options.exchangeLimit;
    exchange.maxBodyBytes = options.maxBodyBytes;
    return exchange;
}

enum class Method { Get, Post };

bool exchange(const TransportOptions& options, Method method, const std::string& url,
              std::string_view data, std::string& response, std::int32_t& requestStartTime) {
    const MeasuredWork measured(Work::Transport);
    requestStartTime = timeOfDayMs();
    try {
        std::optional<RequestUrl> parsed =
            parseRequestUrl(method == Method::Get ? url + "?" + std::string(data) : url);
        if (!parsed)
            return false;
        Request request;
        request.url = std::move(*parsed);
        if (method == Method::Post)
            request.postBody = data;
        if (!chooseRoute(options, request))
            return false;
        const network::Functions* const module = networkModule();
        return module != nullptr && module->perform(prepare(options, request), response);
    } catch (...) {
        // A throwing proxy reader or an exhausted allocator is a failed exchange too.
        return false;
    }
}

} // namespace

ExchangeBounds& defaultExchangeBounds() {
    static ExchangeBounds bounds;
    return bounds;
}

bool ProxyHttpGetURL(const TransportOptions& options, const std::string& url,
                     const std::string& data, std::string& response,
                     std::int32_t& requestStartTime) {
    return exchange(options, Method::Get, url, data, response, requestStartTime);
}

bool ProxyHttpPostURL(const TransportOptions& options, const std::string& url,
                      std::string_view data, std::string& response,
                      std::int32_t& requestStartTime) {
    return exchange(options, Method::Post, url, data, response, requestStartTime);
}

} // namespace kestal
