#include "service/transport/http_transport.h"

#include "service/log_categories.h"
#include "service/system/environment.h"
#include "service/text/control_bytes.h"
#include "service/transport/network_loader.h"
#include "service/transport/request_head.h"
#include "service/transport/request_url.h"
#include "service/work_meter.h"

#include <QTime>
#include <optional>

namespace kestal {
namespace {

using network::Failure;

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
    exchange.abandoned = options.abandoned;
    return exchange;
}

// libcurl's words may quote what a server sent: no control character of it reaches the log.
QString printable(const std::string& text) {
    QString out = QString::fromUtf8(text);
    for (QChar& c : out) {
        if (c.unicode() < 0x80 && isControlByte(static_cast<char>(c.unicode())))
            c = u'?';
    }
    return out;
}

// The part of the log line after the label: the status, or why there is no answer.
QString outcomeText(const network::ExchangeReport& report) {
    QString text;
    if (report.failure != Failure::None)
        text = QString::fromLatin1(failureText(report.failure));
    if (report.failure == Failure::ProxyRefused)
        text += QStringLiteral(" with HTTP %1").arg(report.proxyStatus);
    if (report.httpStatus != 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" after ")) +
                QStringLiteral("HTTP %1").arg(report.httpStatus);
    if (!report.detail.empty())
        text += QStringLiteral(" (%1)").arg(printable(report.detail));
    return text;
}

void logExchange(const TransportOptions& options, const network::ExchangeReport& report,
                 std::chrono::steady_clock::duration duration, std::size_t bytes) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    const RequestLabel& label = options.label;
    const QString name = label.service.empty() && label.operation.empty()
                             ? QStringLiteral("request")
                             : QString::fromStdString(label.service + " " + label.operation);
    qCInfo(lcTransport).noquote().nospace()
        << name << ": " << outcomeText(report) << ", " << ms << " ms, " << bytes << " bytes";
}

enum class Method { Get, Post };

bool abandonedNow(const TransportOptions& options, network::ExchangeReport& report) {
    if (!options.abandoned || !options.abandoned())
        return false;
    report.failure = Failure::Abandoned;
    return true;
}

// An exchange whose customer has left is given up before anything is waited for, and again
// once the module is there, however long its load took.
bool run(const TransportOptions& options, Method method, const std::string& url,
         std::string_view data, std::string& response, network::ExchangeReport& report) {
    if (abandonedNow(options, report))
        return false;
    // Without the module nothing can be sent at all, whatever the request: that is what
    // the caller must hear first.
    const network::Functions* const module = networkModule();
    if (module == nullptr) {
        report.failure = Failure::ModuleUnusable;
        return false;
    }
    if (abandonedNow(options, report))
        return false;
    std::optional<RequestUrl> parsed =
        parseRequestUrl(method == Method::Get ? url + "?" + std::string(data) : url);
    if (!parsed) {
        report.failure = Failure::UnusableUrl;
        return false;
    }
    Request request;
    request.url = std::move(*parsed);
    if (method == Method::Post)
        request.postBody = data;
    if (!chooseRoute(options, request)) {
        report.failure = Failure::UnusableProxy;
        return false;
    }
    // libcurl and the resolver read the environment while the exchange runs.
    const std::shared_lock readsTheEnvironment(sys::environmentLock());
    return module->perform(prepare(options, request), response, report);
}

ExchangeOutcome exchange(const TransportOptions& options, Method method, const std::string& url,
                         std::string_view data, std::string& response,
                         std::int32_t& requestStartTime) {
    const MeasuredWork measured(Work::Transport);
    requestStartTime = QTime::currentTime().msecsSinceStartOfDay();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t before = response.size();
    network::ExchangeReport report;
    bool complete = false;
    try {
        complete = run(options, method, url, data, response, report);
    } catch (...) {
        // A throwing proxy reader or an exhausted allocator is a failed exchange too.
        report.failure = Failure::Other;
    }
    try {
        logExchange(options, report, std::chrono::steady_clock::now() - start,
                    response.size() - before);
    } catch (...) {
        // A line that cannot be written changes nothing of the exchange.
    }
    return {complete, report.failure, report.httpStatus};
}

} // namespace

ExchangeBounds& defaultExchangeBounds() {
    static ExchangeBounds bounds;
    return bounds;
}

ExchangeOutcome sendGet(const TransportOptions& options, const std::string& url,
                        const std::string& data, std::string& response,
                        std::int32_t& requestStartTime) {
    return exchange(options, Method::Get, url, data, response, requestStartTime);
}

ExchangeOutcome sendPost(const TransportOptions& options, const std::string& url,
                         std::string_view data, std::string& response,
                         std::int32_t& requestStartTime) {
    return exchange(options, Method::Post, url, data, response, requestStartTime);
}

bool ProxyHttpGetURL(const TransportOptions& options, const std::string& url,
                     const std::string& data, std::string& response,
                     std::int32_t& requestStartTime) {
    return sendGet(options, url, data, response, requestStartTime).complete;
}

bool ProxyHttpPostURL(const TransportOptions& options, const std::string& url,
                      std::string_view data, std::string& response,
                      std::int32_t& requestStartTime) {
    return sendPost(options, url, data, response, requestStartTime).complete;
}

const char* failureText(network::Failure failure) {
    switch (failure) {
    case Failure::None:
        return "";
    case Failure::OptionRefused:
        return "libcurl refused an option";
    case Failure::NameResolution:
        return "name not resolved";
    case Failure::ConnectionRefused:
        return "connection refused";
    case Failure::Connection:
        return "no connection";
    case Failure::TlsVerification:
        return "TLS verification failed";
    case Failure::Tls:
        return "TLS handshake failed";
    case Failure::ProxyRefused:
        return "the proxy refused the tunnel";
    case Failure::TimedOut:
        return "timed out";
    case Failure::SizeLimit:
        return "answer over the size limit";
    case Failure::Abandoned:
        return "abandoned with its session";
    case Failure::BrokenOff:
        return "connection broken off";
    case Failure::Other:
        return "transfer failed";
    case Failure::ModuleUnusable:
        return "no network module";
    case Failure::UnusableUrl:
        return "URL not served";
    case Failure::UnusableProxy:
        return "proxy settings unusable, nothing sent";
    }
    return "transfer failed";
}

} // namespace kestal
