#include "service/transport/network/curl_exchange.h"

#include "service/transport/network/idle_bounded_transfer.h"
#include "service/transport/network/socket_wait.h"

#include <cerrno>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kestal::network {
namespace {

// Where HTTPS servers are verified against the system's own authorities: libcurl finds them
// through OpenSSL's default paths on Unix (Debian's ca-certificates); on Windows they are in
// the system's certificate store, which libcurl reads only when asked.
#ifdef _WIN32
constexpr bool SystemStoreIsNative = true;
#else
constexpr bool SystemStoreIsNative = false;
#endif

// What the system says of a connection nobody accepted (CURLINFO_OS_ERRNO): errno on Unix,
// the socket error on Windows, where MinGW's ECONNREFUSED (107) is a number of the C
// library's that no socket gives: refused connections there read as other failures.
#ifdef _WIN32
constexpr long ConnectionRefusedError = WSAECONNREFUSED;
#else
constexpr long ConnectionRefusedError = ECONNREFUSED;
#endif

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

// Sets the options of one exchange, remembering the first that libcurl refused: an option
// silently ignored could send something else than what was prepared, or verify less.
class Options {
public:
    explicit Options(CURL* easy) : easy_(easy) {}

    template <class Value>
    void set(CURLoption option, const char* name, Value value) {
        if (refused_ == nullptr && curl_easy_setopt(easy_, option, value) != CURLE_OK)
            refused_ = name;
    }
    const char* refused() const { return refused_; }

private:
    CURL* easy_;
    const char* refused_ = nullptr;
};

#define KESTAL_SET(options, option, value) (options).set(option, #option, value)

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

// libcurl asks this while it works; a non-zero answer ends the transfer at once.
int progress(void* abandoned, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& isAbandoned = *static_cast<const std::function<bool()>*>(abandoned);
    return isAbandoned && isAbandoned() ? 1 : 0;
}

void setCommonOptions(Options& options, const PreparedExchange& exchange, BodySink& sink,
                      char* errorBuffer) {
    KESTAL_SET(options, CURLOPT_ERRORBUFFER, errorBuffer);
    KESTAL_SET(options, CURLOPT_NOSIGNAL, 1L);
    // Ending an exchange never waits for a name lookup that hangs in its resolver thread.
    KESTAL_SET(options, CURLOPT_QUICK_EXIT, 1L);
    KESTAL_SET(options, CURLOPT_PROTOCOLS_STR, "http,https");
    KESTAL_SET(options, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    KESTAL_SET(options, CURLOPT_FOLLOWLOCATION, 0L);
    KESTAL_SET(options, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    KESTAL_SET(options, CURLOPT_FRESH_CONNECT, 1L);
    KESTAL_SET(options, CURLOPT_FORBID_REUSE, 1L);
    KESTAL_SET(options, CURLOPT_SSL_VERIFYPEER, 1L);
    KESTAL_SET(options, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!exchange.caFile.empty())
        KESTAL_SET(options, CURLOPT_CAINFO, exchange.caFile.c_str());
    else if (SystemStoreIsNative)
        KESTAL_SET(options, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    KESTAL_SET(options, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(exchange.maxBodyBytes));
    KESTAL_SET(options, CURLOPT_WRITEFUNCTION, &BodySink::write);
    KESTAL_SET(options, CURLOPT_WRITEDATA, &sink);
    KESTAL_SET(options, CURLOPT_XFERINFOFUNCTION, &progress);
    KESTAL_SET(options, CURLOPT_XFERINFODATA,
               const_cast<std::function<bool()>*>(&exchange.abandoned));
    KESTAL_SET(options, CURLOPT_NOPROGRESS, 0L);
}

void setRouteOptions(Options& options, const PreparedExchange& exchange,
                     HeaderList& connectHeaders) {
    // An empty proxy also keeps libcurl from taking one from http_proxy and the like, and an
    // empty list of hosts without proxy from reading no_proxy: the environment is never read
    // for a route.
    KESTAL_SET(options, CURLOPT_PROXY, exchange.proxyUrl.c_str());
    KESTAL_SET(options, CURLOPT_NOPROXY, "");
    if (exchange.route == Route::Direct)
        return;
    KESTAL_SET(options, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP_1_0));
    if (exchange.route == Route::ProxyTunnel) {
        KESTAL_SET(options, CURLOPT_HTTPPROXYTUNNEL, 1L);
        KESTAL_SET(options, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
        KESTAL_SET(options, CURLOPT_PROXYHEADER, connectHeaders.list);
    }
}

void setMethodOptions(Options& options, const PreparedExchange& exchange) {
    if (exchange.postBody) {
        KESTAL_SET(options, CURLOPT_POST, 1L);
        KESTAL_SET(options, CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(exchange.postBody->size()));
        KESTAL_SET(options, CURLOPT_POSTFIELDS, exchange.postBody->data());
    } else {
        KESTAL_SET(options, CURLOPT_HTTPGET, 1L);
    }
}

void setRequestOptions(Options& options, const PreparedExchange& exchange,
                       HeaderList& serverHeaders) {
    KESTAL_SET(options, CURLOPT_URL, exchange.connectionUrl.c_str());
    // The target goes verbatim: libcurl's URL parser would drop a bare "?".
    KESTAL_SET(options, CURLOPT_REQUEST_TARGET, exchange.target.c_str());
    KESTAL_SET(options, CURLOPT_HTTPHEADER, serverHeaders.list);
}

long infoLong(CURL* easy, CURLINFO info) {
    long value = 0;
    return curl_easy_getinfo(easy, info, &value) == CURLE_OK ? value : 0;
}

Failure failureOf(CURL* easy, CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure::NameResolution;
    case CURLE_COULDNT_CONNECT:
        return infoLong(easy, CURLINFO_OS_ERRNO) == ConnectionRefusedError
                   ? Failure::ConnectionRefused
                   : Failure::Connection;
    case CURLE_PEER_FAILED_VERIFICATION:
        return Failure::TlsVerification;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return Failure::Tls;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::TimedOut;
    case CURLE_FILESIZE_EXCEEDED:
        return Failure::SizeLimit;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Abandoned;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return Failure::BrokenOff;
    default:
        return Failure::Other;
    }
}

// How the exchange ended, in the terms the caller reports.
void describe(CURL* easy, const TransferOutcome& outcome, bool overLimit, const char* errorBuffer,
              ExchangeReport& report) {
    report.httpStatus = infoLong(easy, CURLINFO_RESPONSE_CODE);
    report.proxyStatus = infoLong(easy, CURLINFO_HTTP_CONNECTCODE);
    report.detail = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(outcome.code);
    if (overLimit)
        report.failure = Failure::SizeLimit;
    else if (outcome.abandoned)
        report.failure = Failure::Abandoned;
    else if (outcome.timedOut)
        report.failure = Failure::TimedOut;
    else if (report.proxyStatus != 0 && (report.proxyStatus < 200 || report.proxyStatus > 299))
        report.failure = Failure::ProxyRefused;
    else
        report.failure = failureOf(easy, outcome.code);
    if (report.failure == Failure::None)
        report.detail.clear();
}

bool run(const PreparedExchange& exchange, std::string& response, ExchangeReport& report) {
    const EasyPtr easy(curl_easy_init(), &curl_easy_cleanup);
    HeaderList serverHeaders;
    HeaderList connectHeaders;
    if (!easy || !fillServerHeaders(exchange, serverHeaders) ||
        !fillConnectHeaders(exchange, connectHeaders)) {
        report.failure = Failure::Other;
        report.detail = "out of memory";
        return false;
    }
    BodySink sink;
    sink.limit = exchange.maxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Options options(easy.get());
    setCommonOptions(options, exchange, sink, errorBuffer);
    setRouteOptions(options, exchange, connectHeaders);
    setMethodOptions(options, exchange);
    setRequestOptions(options, exchange, serverHeaders);
    if (options.refused() != nullptr) {
        report.failure = Failure::OptionRefused;
        report.detail = options.refused();
        return false;
    }
    const TransferOutcome outcome = runIdleBounded(easy.get(), exchange.readTimeout,
                                                   exchange.exchangeLimit, exchange.abandoned);
    const bool overLimit = sink.overLimit || outcome.code == CURLE_FILESIZE_EXCEEDED;
    // Whatever part of the body arrived before a break-off is kept; an over-large one is not.
    if (!overLimit)
        response.append(sink.body);
    describe(easy.get(), outcome, overLimit, errorBuffer, report);
    return report.failure == Failure::None;
}

} // namespace

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ignoreBrokenPipes();
    });
}

bool performExchange(const PreparedExchange& exchange, std::string& response,
                     ExchangeReport& report) {
    try {
        initialiseCurl();
        return run(exchange, response, report);
    } catch (...) {
        // An exhausted allocator is a failed exchange too.
        report.failure = Failure::Other;
        return false;
    }
}

} // namespace kestal::network
