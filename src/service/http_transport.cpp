#include "service/http_transport.h"

#include "service/idle_bounded_transfer.h"
#include "service/request_head.h"
#include "service/request_url.h"

#include <csignal>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>

namespace kestal {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // With CURLOPT_NOSIGNAL (needed with threads) a peer closing a TLS connection
        // could raise SIGPIPE and end the program; keep a handler the program set itself.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list); }
    bool append(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next != nullptr)
            list = next;
        return next != nullptr;
    }
};

// Collects the body; past the limit it refuses further bytes, which aborts the transfer.
struct BodySink {
    std::string body;
    std::size_t limit = 0;
    bool overLimit = false;

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<BodySink*>(self);
        const std::size_t bytes = size * count;
        if (sink->body.size() + bytes > sink->limit) {
            sink->overLimit = true;
            return 0;
        }
        sink->body.append(data, bytes);
        return bytes;
    }
};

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
    std::optional<std::string> address = ProxyAddress(proxy.host, proxy.port);
    if (!address)
        return false;
    request.route = request.url.scheme == "https" ? Route::ProxyTunnel : Route::PlainProxy;
    request.proxyUrl = std::move(*address);
    request.proxyAuthorization = ProxyAuthorizationValue(proxy.user, proxy.pass);
    return true;
}

// Header lists that put exactly our head on the wire: libcurl writes a custom Host line in
// its own Host slot right after the request line, and an empty "Name:" entry removes a
// line it would add itself.
bool fillServerHeaders(const Request& request, HeaderList& headers) {
    std::optional<std::size_t> postSize;
    if (request.postBody)
        postSize = request.postBody->size();
    for (const std::string& line :
         RequestHeaderLines(request.url, request.route, request.proxyAuthorization, postSize)) {
        if (!headers.append(line))
            return false;
    }
    const bool emptyPost = request.postBody && request.postBody->empty();
    for (const char* removed : {"Accept:", "Expect:", "Transfer-Encoding:"}) {
        if (!headers.append(removed))
            return false;
    }
    return !emptyPost || (headers.append("Content-Type:") && headers.append("Content-Length:"));
}

bool fillConnectHeaders(const Request& request, HeaderList& headers) {
    for (const char* removed : {"Host:", "Proxy-Connection:", "User-Agent:"}) {
        if (!headers.append(removed))
            return false;
    }
    for (const std::string& line : ConnectHeaderLines(request.proxyAuthorization)) {
        if (!headers.append(line))
            return false;
    }
    return true;
}

void setCommonOptions(CURL* easy, const TransportOptions& options, BodySink& sink) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Ending an exchange never waits for a name lookup that hangs in its resolver thread.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodySink::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
}

void setRouteOptions(CURL* easy, const Request& request, HeaderList& connectHeaders) {
    // An empty proxy also keeps libcurl from taking one from http_proxy and the like.
    curl_easy_setopt(easy, CURLOPT_PROXY, request.proxyUrl.c_str());
    if (request.route == Route::Direct)
        return;
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP_1_0));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (request.route == Route::ProxyTunnel) {
        curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
        curl_easy_setopt(easy, CURLOPT_PROXYHEADER, connectHeaders.list);
    }
}

void setMethodOptions(CURL* easy, const Request& request) {
    if (request.postBody) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postBody->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.postBody->data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
}

bool perform(const TransportOptions& options, const Request& request, std::string& response) {
    const EasyPtr easy(curl_easy_init(), &curl_easy_cleanup);
    HeaderList serverHeaders;
    HeaderList connectHeaders;
    if (!easy || !fillServerHeaders(request, serverHeaders) ||
        !fillConnectHeaders(request, connectHeaders))
        return false;
    BodySink sink;
    sink.limit = options.maxBodyBytes;
    const std::string connectionUrl = ConnectionUrl(request.url);
    // The target goes verbatim: libcurl's URL parser would drop a bare "?".
    const std::string target =
        request.route == Route::PlainProxy ? AbsoluteTarget(request.url) : request.url.target;
    setCommonOptions(easy.get(), options, sink);
    setRouteOptions(easy.get(), request, connectHeaders);
    setMethodOptions(easy.get(), request);
    curl_easy_setopt(easy.get(), CURLOPT_URL, connectionUrl.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_REQUEST_TARGET, target.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, serverHeaders.list);
    const TransferOutcome outcome =
        RunIdleBounded(easy.get(), options.readTimeout, options.exchangeLimit);
    const bool overLimit = sink.overLimit || outcome.code == CURLE_FILESIZE_EXCEEDED;
    // Whatever part of the body arrived before a break-off is kept; an over-large one is not.
    if (!overLimit)
        response.append(sink.body);
    return outcome.code == CURLE_OK && !outcome.timedOut;
}

enum class Method { Get, Post };

bool exchange(const TransportOptions& options, Method method, const std::string& url,
              std::string_view data, std::string& response, std::int32_t& requestStartTime) {
    requestStartTime = TimeOfDayMs();
    try {
        initialiseOnce();
        std::optional<RequestUrl> parsed =
            ParseRequestUrl(method == Method::Get ? url + "?" + std::string(data) : url);
        if (!parsed)
            return false;
        Request request;
        request.url = std::move(*parsed);
        if (method == Method::Post)
            request.postBody = data;
        return chooseRoute(options, request) && perform(options, request, response);
    } catch (...) {
        // A throwing proxy reader or an exhausted allocator is a failed exchange too.
        return false;
    }
}

} // namespace

ExchangeBounds& DefaultExchangeBounds() {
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
