#include "service/transport/network/curl_exchange.h"

#include "service/transport/network/idle_bounded_transfer.h"

#include <csignal>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kestal::network {
namespace {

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

// Header lists that put exactly the prepared head on the wire: libcurl writes a custom Host
// line in its own Host slot right after the request line, and an empty "Name:" entry
// removes a line it would add itself.
bool fillServerHeaders(const PreparedExchange& exchange, HeaderList& headers) {
    for (const std::string& line : exchange.serverHeaders) {
        if (!headers.append(line))
            return false;
    }
    const bool emptyPost = exchange.postBody && exchange.postBody->empty();
    for (const char* removed : {"Accept:", "Expect:", "Transfer-Encoding:"}) {
        if (!headers.append(removed))
            return false;
    }
    return !emptyPost || (headers.append("Content-Type:") && headers.append("Content-Length:"));
}

bool fillConnectHeaders(const PreparedExchange& exchange, HeaderList& headers) {
    for (const char* removed : {"Host:", "Proxy-Connection:", "User-Agent:"}) {
        if (!headers.append(removed))
            return false;
    }
    for (const std::string& line : exchange.connectHeaders) {
        if (!headers.append(line))
            return false;
    }
    return true;
}

void setCommonOptions(CURL* easy, const PreparedExchange& exchange, BodySink& sink) {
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
    if (!exchange.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, exchange.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(exchange.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodySink::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
}

void setRouteOptions(CURL* easy, const PreparedExchange& exchange, HeaderList& connectHeaders) {
    // An empty proxy also keeps libcurl from taking one from http_proxy and the like.
    curl_easy_setopt(easy, CURLOPT_PROXY, exchange.proxyUrl.c_str());
    if (exchange.route == Route::Direct)
        return;
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP_1_0));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (exchange.route == Route::ProxyTunnel) {
        curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
        curl_easy_setopt(easy, CURLOPT_PROXYHEADER, connectHeaders.list);
    }
}

void setMethodOptions(CURL* easy, const PreparedExchange& exchange) {
    if (exchange.postBody) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(exchange.postBody->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange.postBody->data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
}

bool run(const PreparedExchange& exchange, std::string& response) {
    const EasyPtr easy(curl_easy_init(), &curl_easy_cleanup);
    HeaderList serverHeaders;
    HeaderList connectHeaders;
    if (!easy || !fillServerHeaders(exchange, serverHeaders) ||
        !fillConnectHeaders(exchange, connectHeaders))
        return false;
    BodySink sink;
    sink.limit = exchange.maxBodyBytes;
    setCommonOptions(easy.get(), exchange, sink);
    setRouteOptions(easy.get(), exchange, connectHeaders);
    setMethodOptions(easy.get(), exchange);
    curl_easy_setopt(easy.get(), CURLOPT_URL, exchange.connectionUrl.c_str());
    // The target goes verbatim: libcurl's URL parser would drop a bare "?".
    curl_easy_setopt(easy.get(), CURLOPT_REQUEST_TARGET, exchange.target.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, serverHeaders.list);
    const TransferOutcome outcome =
        runIdleBounded(easy.get(), exchange.readTimeout, exchange.exchangeLimit);
    const bool overLimit = sink.overLimit || outcome.code == CURLE_FILESIZE_EXCEEDED;
    // Whatever part of the body arrived before a break-off is kept; an over-large one is not.
    if (!overLimit)
        response.append(sink.body);
    return outcome.code == CURLE_OK && !outcome.timedOut;
}

} // namespace

void initialiseCurl() {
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

bool performExchange(const PreparedExchange& exchange, std::string& response) {
    try {
        initialiseCurl();
        return run(exchange, response);
    } catch (...) {
        // An exhausted allocator is a failed exchange too.
        return false;
    }
}

} // namespace kestal::network
