#include "service/system/environment.h"
#include "service/transport/http_transport.h"
#include "support/fake_http_server.h"
#include "support/fake_proxy.h"
#include "support/log_capture.h"
#include "support/loopback_socket.h"
#include "support/test_authority.h"
#ifdef _WIN32
#include "support/system_trust_win.h"
#endif

#include <QtTest>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

using namespace kestal;
using namespace kestal::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(kestal::test::Reply)

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
    bool ok = false;
    std::string response;
    std::int32_t startTime = -1;
    std::chrono::milliseconds elapsed{0};
};

Outcome run(const TransportOptions& options, const std::string& method, const std::string& url,
            const std::string& data, std::string response = {}) {
    Outcome out;
    const auto start = Clock::now();
    out.ok = method == "POST" ? ProxyHttpPostURL(options, url, data, response, out.startTime)
                              : ProxyHttpGetURL(options, url, data, response, out.startTime);
    out.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    out.response = std::move(response);
    return out;
}

TransportOptions viaProxy(const FakeProxy& proxy, const std::string& user = {},
                          const std::string& pass = {}) {
    TransportOptions options;
    const std::string port = std::to_string(proxy.port());
    options.proxy = [=] { return ProxySettings{"127.0.0.1", port, user, pass}; };
    return options;
}

std::string fill(std::string text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;)
        text.replace(at, placeholder.size(), value);
    return text;
}

// The lines every request carries after the method-specific ones.
const std::string Tail = "User-Agent: Desktop Kestal\r\nCache-Control: no-cache\r\n\r\n";
const std::string Direct =
    "Keep-Alive: 300\r\nConnection: keep-alive\r\nUser-Agent: Mozilla/4.0 (compatible; "
    "Synapse)\r\n";
const std::string Proxied =
    "Keep-Alive: 300\r\nProxy-Connection: keep-alive\r\nUser-Agent: Mozilla/4.0 (compatible; "
    "Synapse)\r\n";

// QCOMPARE shows the bytes of a QByteArray when they differ, not those of a std::string.
QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// A port that refuses connections: a fake server's port after it stopped.
std::uint16_t closedPort() {
    return FakeHttpServer().port();
}

// A listening socket on 127.0.0.1 that nobody serves: it tells whether anyone connected.
class Listener {
public:
    Listener() : socket_(detail::listenOnLoopback(port_, 4)) {}
    ~Listener() { detail::closeSocket(socket_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ok() const { return socket_ != detail::NoSocket; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool anyoneConnected() const {
        const detail::NativeSocket connection = detail::acceptWaiting(socket_);
        if (connection == detail::NoSocket)
            return false;
        detail::closeSocket(connection);
        return true;
    }

private:
    std::uint16_t port_ = 0;
    detail::NativeSocket socket_;
};

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

private slots:
    void directHead_data();
    void directHead();
    void plainProxyHead_data();
    void plainProxyHead();
    void httpsHead_data();
    void httpsHead();
    void emptyProxyHostGoesDirect();
    void proxyEnvironmentIsIgnored_data();
    void proxyEnvironmentIsIgnored();
    void answerBodies_data();
    void answerBodies();
    void brokenAnswers_data();
    void brokenAnswers();
    void refusedConnectionFailsAtOnce();
    void blackHoledConnectionIsBounded();
    void silentServerTimesOutAfterReadTimeout();
    void certificateFailures_data();
    void certificateFailures();
    void proxyRefusingTunnelFails();
    void otherSchemesAreRefused_data();
    void otherSchemesAreRefused();
    void concurrentCallsFromThreads();
    void wholeExchangeIsBounded();
    void answerSizeLimit_data();
    void answerSizeLimit();
    void unusableProxySettingsSendNothing_data();
    void unusableProxySettingsSendNothing();
    void outcomesSayWhy_data();
    void outcomesSayWhy();
    void abandonedWhileWaiting();
    void abandonedBeforeAnySocket_data();
    void abandonedBeforeAnySocket();
    void environmentChangesWaitForExchanges();
};

void TestHttpTransport::directHead_data() {
    QTest::addColumn<std::string>("method");
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("data");
    QTest::addColumn<std::string>("expectedHead");

    QTest::newRow("GET, empty data keeps the bare ?")
        << std::string("GET") << std::string("/button") << std::string()
        << "GET /button? HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + Direct + Tail;
    QTest::newRow("GET with a query")
        << std::string("GET") << std::string("/api/request") << std::string("maps=%7B%22a%22:1%7D")
        << "GET /api/request?maps=%7B%22a%22:1%7D HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + Direct +
               Tail;
    QTest::newRow("POST sends &, +, % and ' unchanged")
        << std::string("POST") << std::string("/button") << std::string("a=1&b=2+3%25'x%")
        << "POST /button HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + Direct +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 15\r\n" + Tail;
    QTest::newRow("POST with an empty body has no content lines")
        << std::string("POST") << std::string("/button") << std::string()
        << "POST /button HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + Direct + Tail;
}

void TestHttpTransport::directHead() {
    QFETCH(std::string, method);
    QFETCH(std::string, path);
    QFETCH(std::string, data);
    QFETCH(std::string, expectedHead);
    FakeHttpServer server;
    server.setHandler([](const RecordedRequest&) { return Reply{200, "Statut:OK\r\n"}; });

    const std::int32_t before = QTime::currentTime().msecsSinceStartOfDay();
    const Outcome out = run({}, method, server.url(path), data, "kept|");
    const std::int32_t after = QTime::currentTime().msecsSinceStartOfDay();

    QVERIFY(out.ok);
    QCOMPARE(out.response, std::string("kept|Statut:OK\r\n"));
    if (before <= after) // not across midnight
        QVERIFY(out.startTime >= before && out.startTime <= after);
    const auto requests = server.requests();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(bytes(requests[0].head),
             bytes(fill(expectedHead, "%PORT%", std::to_string(server.port()))));
    QCOMPARE(requests[0].raw, requests[0].head + (method == "POST" ? data : std::string()));
}

void TestHttpTransport::plainProxyHead_data() {
    QTest::addColumn<std::string>("method");
    QTest::addColumn<std::string>("url"); // %PORT%: the origin server's port
    QTest::addColumn<std::string>("data");
    QTest::addColumn<std::string>("user");
    QTest::addColumn<std::string>("expectedHead");
    QTest::addColumn<bool>("reachesOrigin");

    QTest::newRow("GET with user and password")
        << std::string("GET") << std::string("http://127.0.0.1:%PORT%/button")
        << std::string("k=v&w=x") << std::string("user")
        << "GET http://127.0.0.1:%PORT%/button?k=v&w=x HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n"
           "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ6Kg==\r\n" +
               Proxied + Tail
        << true;
    QTest::newRow("POST without user")
        << std::string("POST") << std::string("http://127.0.0.1:%PORT%/button")
        << std::string("k=v&w=x") << std::string()
        << "POST http://127.0.0.1:%PORT%/button HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + Proxied +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n" + Tail
        << true;
    // Nothing listens on port 80 here; only the head the proxy got matters.
    QTest::newRow("port 80 written in the target, not in Host; bare ?")
        << std::string("GET") << std::string("http://127.0.0.1:80/CheckDesktopVersion")
        << std::string() << std::string()
        << "GET http://127.0.0.1:80/CheckDesktopVersion? HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
               Proxied + Tail
        << false;
    QTest::newRow("no port in the URL")
        << std::string("GET") << std::string("http://localhost/x") << std::string("a=b")
        << std::string()
        << "GET http://localhost:80/x?a=b HTTP/1.0\r\nHost: localhost\r\n" + Proxied + Tail
        << false;
}

void TestHttpTransport::plainProxyHead() {
    QFETCH(std::string, method);
    QFETCH(std::string, url);
    QFETCH(std::string, data);
    QFETCH(std::string, user);
    QFETCH(std::string, expectedHead);
    QFETCH(bool, reachesOrigin);
    FakeHttpServer origin;
    origin.setHandler([](const RecordedRequest&) { return Reply{200, "Salt:abc"}; });
    FakeProxy proxy;
    const std::string port = std::to_string(origin.port());

    const Outcome out =
        run(viaProxy(proxy, user, "secret:*"), method, fill(url, "%PORT%", port), data);

    const auto heads = proxy.receivedHeads();
    QCOMPARE(heads.size(), std::size_t(1));
    QCOMPARE(bytes(heads[0]), bytes(fill(expectedHead, "%PORT%", port)));
    if (reachesOrigin) {
        QVERIFY(out.ok);
        QCOMPARE(out.response, std::string("Salt:abc"));
        QCOMPARE(origin.requests().size(), std::size_t(1));
        QCOMPARE(bytes(origin.requests()[0].body), bytes(method == "POST" ? data : ""));
    } else {
        QVERIFY(out.ok); // the proxy's empty 502 answer is an answer like any other
        QVERIFY(out.response.empty());
    }
}

void TestHttpTransport::httpsHead_data() {
    QTest::addColumn<std::string>("host");
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<std::string>("user");
    QTest::addColumn<std::string>("expectedConnect");

    QTest::newRow("direct, by address")
        << std::string("127.0.0.1") << false << std::string() << std::string();
    QTest::newRow("direct, by name")
        << std::string("localhost") << false << std::string() << std::string();
    QTest::newRow("tunnel with user")
        << std::string("localhost") << true << std::string("user")
        << std::string("CONNECT localhost:%PORT% HTTP/1.0\r\n"
                       "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ6Kg==\r\n\r\n");
    QTest::newRow("tunnel without user")
        << std::string("127.0.0.1") << true << std::string()
        << std::string("CONNECT 127.0.0.1:%PORT% HTTP/1.0\r\n\r\n");
}

void TestHttpTransport::httpsHead() {
    QFETCH(std::string, host);
    QFETCH(bool, throughProxy);
    QFETCH(std::string, user);
    QFETCH(std::string, expectedConnect);
    TestAuthority authority;
    FakeHttpServer server(authority.serverCert());
    server.setHandler([](const RecordedRequest&) { return Reply{200, "{\"ok\":true}"}; });
    FakeProxy proxy;
    TransportOptions options =
        throughProxy ? viaProxy(proxy, user, "secret:*") : TransportOptions{};
    options.caFile = authority.caFile();
    const std::string port = std::to_string(server.port());

    const Outcome out = run(options, "GET", "https://" + host + ":" + port + "/api", "maps=x");

    QVERIFY(out.ok);
    QCOMPARE(out.response, std::string("{\"ok\":true}"));
    QCOMPARE(server.requests().size(), std::size_t(1));
    QCOMPARE(bytes(server.requests()[0].head), bytes("GET /api?maps=x HTTP/1.0\r\nHost: " + host +
                                                     ":" + port + "\r\n" + Direct + Tail));
    const auto heads = proxy.receivedHeads();
    QCOMPARE(heads.size(), std::size_t(throughProxy ? 1 : 0));
    if (throughProxy)
        QCOMPARE(bytes(heads[0]), bytes(fill(expectedConnect, "%PORT%", port)));
}

void TestHttpTransport::emptyProxyHostGoesDirect() {
    FakeHttpServer server;
    std::atomic<int> reads{0};
    TransportOptions options;
    options.proxy = [&] {
        ++reads;
        return ProxySettings{"", "3128", "user", "pass"};
    };
    QVERIFY(run(options, "GET", server.url("/a"), "").ok);
    QVERIFY(run(options, "POST", server.url("/b"), "x=1").ok);
    QCOMPARE(reads.load(), 2); // read afresh for every request
    for (const RecordedRequest& request : server.requests()) {
        QVERIFY(request.head.find("Proxy-") == std::string::npos);
        QVERIFY(request.head.find("\r\nConnection: keep-alive\r\n") != std::string::npos);
        QVERIFY(request.target.front() == '/');
    }
}

void TestHttpTransport::proxyEnvironmentIsIgnored_data() {
    QTest::addColumn<bool>("settingsProxy");
    QTest::newRow("no proxy in the settings: http_proxy is not used") << false;
    QTest::newRow("proxy in the settings: no_proxy does not bypass it") << true;
}

// Only the settings choose the proxy; libcurl would otherwise read these variables.
void TestHttpTransport::proxyEnvironmentIsIgnored() {
    QFETCH(bool, settingsProxy);
    FakeHttpServer server;
    FakeProxy proxy;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    const std::vector<std::pair<const char*, QByteArray>> environment =
        settingsProxy
            ? std::vector<std::pair<const char*, QByteArray>>{{"no_proxy", "127.0.0.1,localhost"},
                                                              {"NO_PROXY", "*"}}
            : std::vector<std::pair<const char*, QByteArray>>{{"http_proxy", proxyUrl},
                                                              {"ALL_PROXY", proxyUrl}};
    for (const auto& [name, value] : environment)
        qputenv(name, value);
    const Outcome out =
        run(settingsProxy ? viaProxy(proxy) : TransportOptions{}, "GET", server.url("/button"), "");
    for (const auto& [name, value] : environment)
        qunsetenv(name);
    QVERIFY(out.ok);
    QCOMPARE(proxy.receivedHeads().size(), std::size_t(settingsProxy ? 1 : 0));
    QCOMPARE(server.requests().size(), std::size_t(1));
}

void TestHttpTransport::answerBodies_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<std::size_t>("requestsSeen");
    const std::string page = "<html><body><h1>500</h1>Erreur : réessayez</body></html>";
    Reply error{500, page, "text/html"};
    Reply chunked{200, "Statut:OK\r\nMessage:chunked body\r\n"};
    chunked.chunked = true;
    Reply closeDelimited{200, "Statut:OK\r\nMessage:up to the close\r\n"};
    closeDelimited.closeDelimited = true;
    Reply redirect{302, "moved"};
    Reply trickle{200, "Trickled:slowly"};
    trickle.kind = Reply::Kind::Trickle;
    trickle.trickleDelay = 60ms; // well under the read time-out, far over it in total
    QTest::newRow("500 page is the answer") << error << std::size_t(1);
    QTest::newRow("chunked") << chunked << std::size_t(1);
    QTest::newRow("close-delimited") << closeDelimited << std::size_t(1);
    QTest::newRow("redirect is not followed") << redirect << std::size_t(1);
    QTest::newRow("slow trickle is not cut") << trickle << std::size_t(1);
}

void TestHttpTransport::answerBodies() {
    QFETCH(Reply, reply);
    QFETCH(std::size_t, requestsSeen);
    FakeHttpServer server;
    server.setHandler([&](const RecordedRequest& request) {
        Reply r = reply;
        if (r.status == 302)
            r.extraHeaders = "Location: " + server.url("/elsewhere") + request.target + "\r\n";
        return r;
    });
    TransportOptions options;
    options.readTimeout = 400ms;
    const Outcome out = run(options, "GET", server.url("/button"), "");
    QVERIFY(out.ok);
    QVERIFY(out.response.starts_with(reply.body));
    QCOMPARE(server.requests().size(), requestsSeen);
}

void TestHttpTransport::brokenAnswers_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<std::size_t>("maxBodyBytes");
    QTest::addColumn<std::string>("expected");
    const std::string body = "Statut:OK\r\nMessage:0123456789\r\n";
    Reply stall{200, body};
    stall.kind = Reply::Kind::StallAfter;
    stall.stallAfterBytes = 14;
    Reply closeMidBody = stall;
    closeMidBody.kind = Reply::Kind::CloseAfter;
    Reply closeAtOnce{200, body};
    closeAtOnce.kind = Reply::Kind::CloseAtOnce;
    Reply headOnlyThenStall{200, body};
    headOnlyThenStall.kind = Reply::Kind::StallAfter;
    Reply large{200, std::string(2000, 'x')};
    Reply largeChunked = large;
    largeChunked.chunked = true;
    Reply largeUntilClose = large;
    largeUntilClose.closeDelimited = true;
    const std::size_t limit = 16 * 1024 * 1024;
    QTest::newRow("stall mid-body keeps the part") << stall << limit << body.substr(0, 14);
    QTest::newRow("close mid-body keeps the part") << closeMidBody << limit << body.substr(0, 14);
    QTest::newRow("close before the head") << closeAtOnce << limit << std::string();
    QTest::newRow("stall right after the head") << headOnlyThenStall << limit << std::string();
    QTest::newRow("over-large, Content-Length") << large << std::size_t(1999) << std::string();
    QTest::newRow("over-large, chunked") << largeChunked << std::size_t(1999) << std::string();
    QTest::newRow("over-large, until close")
        << largeUntilClose << std::size_t(1999) << std::string();
}

void TestHttpTransport::brokenAnswers() {
    QFETCH(Reply, reply);
    QFETCH(std::size_t, maxBodyBytes);
    QFETCH(std::string, expected);
    FakeHttpServer server;
    server.setHandler([&](const RecordedRequest&) { return reply; });
    TransportOptions options;
    options.readTimeout = 300ms;
    options.maxBodyBytes = maxBodyBytes;
    const Outcome out = run(options, "POST", server.url("/button"), "a=b", "kept|");
    QVERIFY(!out.ok);
    QCOMPARE(out.response, "kept|" + expected);
}

void TestHttpTransport::refusedConnectionFailsAtOnce() {
    const Outcome out =
        run({}, "GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", "");
    QVERIFY(!out.ok);
    QVERIFY(out.response.empty());
    QVERIFY(out.elapsed < 5s);
}

// A listener whose accept queue is full drops further SYNs, so a connection attempt hangs
// as it would towards a black-holed host.
void TestHttpTransport::blackHoledConnectionIsBounded() {
    std::uint16_t port = 0;
    const detail::NativeSocket listener = detail::listenOnLoopback(port, 0);
    QVERIFY(listener != detail::NoSocket);
    std::vector<detail::NativeSocket> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(detail::startConnection(port));
    TransportOptions options;
    options.readTimeout = 700ms;
    const Outcome out = run(options, "GET", "http://127.0.0.1:" + std::to_string(port) + "/", "");
    for (detail::NativeSocket filler : fillers)
        detail::closeSocket(filler);
    detail::closeSocket(listener);
    QVERIFY(!out.ok);
    QVERIFY(out.response.empty());
    QVERIFY(out.elapsed >= 600ms);
    QVERIFY(out.elapsed < 10s);
}

void TestHttpTransport::silentServerTimesOutAfterReadTimeout() {
    FakeHttpServer server;
    server.setHandler([](const RecordedRequest&) {
        Reply reply;
        reply.kind = Reply::Kind::Silent;
        return reply;
    });
    const Outcome out = run({}, "GET", server.url("/button"), ""); // the default 11 000 ms
    QVERIFY(!out.ok);
    QVERIFY(out.response.empty());
    QVERIFY2(out.elapsed >= 10500ms && out.elapsed < 30s,
             qPrintable(QString::number(out.elapsed.count())));
}

void TestHttpTransport::certificateFailures_data() {
    QTest::addColumn<bool>("sameAuthority");
    QTest::addColumn<std::string>("certificateHost");
    QTest::addColumn<bool>("useCaFile");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("trustedBySystem");
    QTest::newRow("trusted authority, right host")
        << true << std::string("localhost") << true << true << false;
    QTest::newRow("unknown authority")
        << false << std::string("localhost") << true << false << false;
    QTest::newRow("system authorities only")
        << true << std::string("localhost") << false << false << false;
    QTest::newRow("certificate for another host")
        << true << std::string("example.test") << true << false << false;
#ifdef _WIN32
    // Without a CA file the Windows store decides, and a CA file replaces it.
    QTest::newRow("authority in the Windows store")
        << true << std::string("localhost") << false << true << true;
    QTest::newRow("Windows store, another authority's CA file")
        << false << std::string("localhost") << true << false << true;
    QTest::newRow("Windows store, certificate for another host")
        << true << std::string("example.test") << false << false << true;
#endif
}

void TestHttpTransport::certificateFailures() {
    QFETCH(bool, sameAuthority);
    QFETCH(std::string, certificateHost);
    QFETCH(bool, useCaFile);
    QFETCH(bool, ok);
    QFETCH(bool, trustedBySystem);
    TestAuthority trusted;
    TestAuthority other;
    const TestAuthority& issuer = sameAuthority ? trusted : other;
#ifdef _WIN32
    std::optional<SystemTrust> systemTrust;
    if (trustedBySystem) {
        systemTrust.emplace(issuer.authority().certPem);
        QVERIFY(systemTrust->isTrusted());
        if (!systemTrust->isSeenBySystem())
            QSKIP("the authority added to the user's Root store is not found when the store "
                  "is opened again (so under Wine 8): the Windows store cannot be tried here");
    }
#else
    Q_UNUSED(trustedBySystem)
#endif
    FakeHttpServer server(issuer.serverCert({certificateHost}, {}));
    server.setHandler([](const RecordedRequest&) { return Reply{200, "secret"}; });
    TransportOptions options;
    if (useCaFile)
        options.caFile = trusted.caFile();
    const Outcome out =
        run(options, "GET", "https://localhost:" + std::to_string(server.port()) + "/", "");
    QCOMPARE(out.ok, ok);
    QCOMPARE(out.response, ok ? std::string("secret") : std::string());
    QCOMPARE(server.requests().size(), std::size_t(ok ? 1 : 0));
}

void TestHttpTransport::proxyRefusingTunnelFails() {
    TestAuthority authority;
    FakeHttpServer server(authority.serverCert());
    FakeProxy proxy;
    proxy.refuseWith(407);
    TransportOptions options = viaProxy(proxy, "user", "wrong");
    options.caFile = authority.caFile();
    const Outcome out = run(options, "POST", server.url("/api"), "maps=x");
    QVERIFY(!out.ok);
    QVERIFY(out.response.empty());
    QCOMPARE(proxy.receivedHeads().size(), std::size_t(1));
    QVERIFY(proxy.receivedHeads()[0].starts_with("CONNECT 127.0.0.1:"));
    QVERIFY(server.requests().empty());
}

void TestHttpTransport::otherSchemesAreRefused_data() {
    QTest::addColumn<std::string>("url");
    QTest::newRow("ftp") << std::string("ftp://127.0.0.1:%PORT%/button");
    QTest::newRow("file") << std::string("file:///etc/passwd");
    QTest::newRow("no scheme") << std::string("127.0.0.1:%PORT%/button");
    QTest::newRow("line break in the target") << std::string("http://127.0.0.1:%PORT%/a\r\nX: y");
}

void TestHttpTransport::otherSchemesAreRefused() {
    QFETCH(std::string, url);
    FakeHttpServer server;
    const Outcome out = run({}, "GET", fill(url, "%PORT%", std::to_string(server.port())), "");
    QVERIFY(!out.ok);
    QVERIFY(out.response.empty());
    QVERIFY(!server.waitForRequests(1, 200ms));
}

void TestHttpTransport::concurrentCallsFromThreads() {
    FakeHttpServer server;
    server.setHandler([](const RecordedRequest& request) {
        return Reply{200, "echo:" + request.body};
    });
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string data = std::to_string(t) + "-" + std::to_string(i);
                const Outcome out = run({}, "POST", server.url("/button"), data);
                if (out.ok && out.response == "echo:" + data)
                    ++good;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    QCOMPARE(good.load(), 60);
}

// A server sending a byte now and then never lets a wait reach the read time-out; the
// bound of the whole exchange ends it, and the part that arrived is the answer.
void TestHttpTransport::wholeExchangeIsBounded() {
    FakeHttpServer server;
    Reply trickle{200, std::string(200, 'x')};
    trickle.kind = Reply::Kind::Trickle;
    trickle.trickleDelay = 50ms;
    server.setHandler([&](const RecordedRequest&) { return trickle; });
    TransportOptions options;
    options.readTimeout = 400ms;
    options.exchangeLimit = 800ms;
    const Outcome out = run(options, "GET", server.url("/CheckDesktopVersion"), "");
    QVERIFY(!out.ok);
    QVERIFY2(out.elapsed >= 750ms && out.elapsed < 5s,
             qPrintable(QString::number(out.elapsed.count())));
    QVERIFY(!out.response.empty());
    QVERIFY(out.response.size() < trickle.body.size());
    QCOMPARE(out.response, std::string(out.response.size(), 'x'));
}

// Every answer of these services is small: past 1 MiB the exchange fails and nothing of
// the body is handed back.
void TestHttpTransport::answerSizeLimit_data() {
    QTest::addColumn<std::size_t>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1 MiB") << MaxAnswerBytes << false << true;
    QTest::newRow("1 MiB and one byte") << MaxAnswerBytes + 1 << false << false;
    QTest::newRow("1 MiB and one byte, chunked") << MaxAnswerBytes + 1 << true << false;
    QTest::newRow("8 MiB") << 8 * MaxAnswerBytes << false << false;
}

void TestHttpTransport::answerSizeLimit() {
    QFETCH(std::size_t, size);
    QFETCH(bool, chunked);
    QFETCH(bool, accepted);
    FakeHttpServer server;
    Reply large{200, std::string(size, 'x')};
    large.chunked = chunked;
    server.setHandler([&](const RecordedRequest&) { return large; });
    const Outcome out = run({}, "GET", server.url("/button"), "");
    QCOMPARE(out.ok, accepted);
    QCOMPARE(out.response.size(), accepted ? size : std::size_t(0));
}

// Proxy settings that are not a host name or address and a port from 1 to 65535 could
// point the request anywhere: nothing is sent, neither to the proxy nor to the server.
void TestHttpTransport::unusableProxySettingsSendNothing_data() {
    QTest::addColumn<std::string>("host");
    QTest::addColumn<std::string>("port");
    QTest::newRow("port 0") << std::string("127.0.0.1") << std::string("0");
    QTest::newRow("port 65536") << std::string("127.0.0.1") << std::string("65536");
    QTest::newRow("port with letters") << std::string("127.0.0.1") << std::string("31a");
    QTest::newRow("user in the host") << std::string("user@127.0.0.1") << std::string("%PORT%");
    QTest::newRow("path in the host") << std::string("127.0.0.1/x") << std::string("%PORT%");
    QTest::newRow("line break in the host")
        << std::string("127.0.0.1\r\nX: y") << std::string("%PORT%");
}

void TestHttpTransport::unusableProxySettingsSendNothing() {
    QFETCH(std::string, host);
    QFETCH(std::string, port);
    FakeProxy proxy;
    FakeHttpServer server;
    TransportOptions options;
    const std::string proxyPort = fill(port, "%PORT%", std::to_string(proxy.port()));
    options.proxy = [&] { return ProxySettings{host, proxyPort, "user", "pass"}; };
    for (const char* method : {"GET", "POST"}) {
        const Outcome out = run(options, method, server.url("/button"), "a=b");
        QVERIFY(!out.ok);
        QVERIFY(out.response.empty());
    }
    QVERIFY(proxy.receivedHeads().empty());
    QVERIFY(server.requests().empty());
}

// Every exchange says how it ended, to the caller and in one log line: the status, or the
// cause of the missing answer, named for support.
enum class Case {
    Answer,
    ErrorStatus,
    Refused,
    UnknownAuthority,
    Silent,
    TooLarge,
    ProxyRefusesTunnel,
    UnusableProxy,
    AbandonedBefore,
    OptionRefused,
};

void TestHttpTransport::outcomesSayWhy_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("line");
    using F = network::Failure;
    auto row = [](const char* name, Case kind, F failure, const char* line) {
        QTest::newRow(name) << int(kind) << int(failure) << QString(line);
    };
    row("answer", Case::Answer, F::None, "call-back SALT: HTTP 200, ");
    row("error status", Case::ErrorStatus, F::None, "call-back SALT: HTTP 500, ");
    row("connection refused", Case::Refused, F::ConnectionRefused,
        "call-back SALT: connection refused (");
    row("certificate of an unknown authority", Case::UnknownAuthority, F::TlsVerification,
        "call-back SALT: TLS verification failed (");
    row("silent server", Case::Silent, F::TimedOut, "call-back SALT: timed out");
    row("answer too large", Case::TooLarge, F::SizeLimit,
        "call-back SALT: answer over the size limit");
    row("proxy refuses the tunnel", Case::ProxyRefusesTunnel, F::ProxyRefused,
        "call-back SALT: the proxy refused the tunnel with HTTP 407");
    row("unusable proxy settings", Case::UnusableProxy, F::UnusableProxy,
        "call-back SALT: proxy settings unusable, nothing sent");
    row("abandoned before it starts", Case::AbandonedBefore, F::Abandoned,
        "call-back SALT: abandoned with its session");
    // An option libcurl refuses fails the exchange rather than being silently ignored.
    row("option refused", Case::OptionRefused, F::OptionRefused,
        "call-back SALT: libcurl refused an option (CURLOPT_MAXFILESIZE_LARGE)");
}

void TestHttpTransport::outcomesSayWhy() {
    QFETCH(int, kind);
    QFETCH(int, failure);
    QFETCH(QString, line);
    TestAuthority authority, other;
    const bool tls = Case(kind) == Case::UnknownAuthority || Case(kind) == Case::ProxyRefusesTunnel;
    FakeHttpServer server(tls ? std::optional(other.serverCert()) : std::nullopt);
    server.setHandler([kind](const RecordedRequest&) {
        Reply reply(Case(kind) == Case::ErrorStatus ? 500 : 200, "Salt:abc\r\n");
        if (Case(kind) == Case::Silent)
            reply.kind = Reply::Kind::Silent;
        if (Case(kind) == Case::TooLarge)
            reply.body = std::string(64, 'x');
        return reply;
    });
    FakeProxy proxy;
    proxy.refuseWith(407);
    TransportOptions options =
        Case(kind) == Case::ProxyRefusesTunnel ? viaProxy(proxy) : TransportOptions{};
    options.label = {"call-back", "SALT"};
    options.readTimeout = 300ms;
    options.caFile = authority.caFile();
    std::string url = server.url("/button");
    switch (Case(kind)) {
    case Case::Refused:
        url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/button";
        break;
    case Case::TooLarge:
        options.maxBodyBytes = 10;
        break;
    case Case::UnusableProxy:
        options.proxy = [] { return ProxySettings{"127.0.0.1", "99999", "", ""}; };
        break;
    case Case::AbandonedBefore:
        options.abandoned = [] { return true; };
        break;
    case Case::OptionRefused:
        options.maxBodyBytes = std::numeric_limits<std::size_t>::max();
        break;
    default:
        break;
    }
    LogCapture log;
    std::string response;
    std::int32_t start = 0;
    const ExchangeOutcome outcome = sendGet(options, url, "", response, start);
    QCOMPARE(int(outcome.failure), failure);
    QCOMPARE(outcome.complete, network::Failure(failure) == network::Failure::None);
    const QStringList lines = log.linesOf("kestal.transport");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(line), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QRegularExpression(", \\d+ ms, \\d+ bytes$")), qPrintable(lines[0]));
    const bool nothingSent = Case(kind) == Case::UnusableProxy ||
                             Case(kind) == Case::AbandonedBefore ||
                             Case(kind) == Case::OptionRefused;
    if (nothingSent)
        QVERIFY(server.requests().empty() && proxy.receivedHeads().empty());
}

// The customer's session ends while the server keeps its answer back: the exchange ends at
// once, long before any bound would end it.
void TestHttpTransport::abandonedWhileWaiting() {
    FakeHttpServer server;
    std::atomic<bool> ended{false};
    server.setHandler([&ended](const RecordedRequest&) {
        ended = true;
        Reply silent;
        silent.kind = Reply::Kind::Silent;
        return silent;
    });
    TransportOptions options;
    options.readTimeout = options.exchangeLimit = 10min;
    options.abandoned = [&ended] { return ended.load(); };
    std::string response;
    std::int32_t start = 0;
    const ExchangeOutcome outcome = sendGet(options, server.url("/button"), "", response, start);
    QCOMPARE(outcome.failure, network::Failure::Abandoned);
    QVERIFY(!outcome.complete);
    QVERIFY(response.empty());
    QCOMPARE(server.requests().size(), std::size_t(1));
}

// A session that ends before the exchange has reached the network sends nothing: the
// transport asks before it waits for the module, again once the module is there, and again
// right before its first socket action. The session here ends at the n-th question.
void TestHttpTransport::abandonedBeforeAnySocket_data() {
    QTest::addColumn<int>("endsAt");
    QTest::newRow("before the module") << 1;
    QTest::newRow("once the module is there") << 2;
    QTest::newRow("before the first socket action") << 3;
}

void TestHttpTransport::abandonedBeforeAnySocket() {
    QFETCH(int, endsAt);
    Listener listener;
    QVERIFY(listener.ok());
    TransportOptions options;
    options.readTimeout = options.exchangeLimit = 10min;
    int questions = 0;
    options.abandoned = [&questions, endsAt] { return ++questions >= endsAt; };
    std::string response;
    std::int32_t start = 0;
    const ExchangeOutcome outcome = sendGet(options, listener.url("/button"), "", response, start);
    QCOMPARE(outcome.failure, network::Failure::Abandoned);
    QCOMPARE(questions, endsAt);
    QVERIFY(!listener.anyoneConnected());
}

// libcurl and the resolver read the environment while an exchange runs: the window's change
// of it (an activation token handed to Qt) waits until no exchange runs, and leaves nothing.
void TestHttpTransport::environmentChangesWaitForExchanges() {
    FakeHttpServer server;
    std::atomic<bool> arrived{false};
    std::atomic<bool> released{false};
    server.setHandler([&](const RecordedRequest&) {
        arrived = true;
        while (!released)
            std::this_thread::sleep_for(5ms);
        return Reply{200, "Salt:abc\r\n"};
    });
    std::thread exchange([&server] {
        std::string response;
        std::int32_t start = 0;
        sendGet(TransportOptions{}, server.url("/button"), "", response, start);
    });
    QVERIFY(QTest::qWaitFor([&] { return arrived.load(); }, 10000));
    QByteArray seen;
    auto use = [&seen] { seen = qgetenv("KESTAL_TEST_TOKEN"); };
    const bool duringTheExchange = sys::withEnvironmentVariable("KESTAL_TEST_TOKEN", "t-1", use);
    released = true;
    exchange.join();
    QVERIFY(!duringTheExchange);
    QVERIFY(seen.isEmpty());
    QVERIFY(sys::withEnvironmentVariable("KESTAL_TEST_TOKEN", "t-2", use));
    QCOMPARE(seen, QByteArray("t-2"));
    QVERIFY(!qEnvironmentVariableIsSet("KESTAL_TEST_TOKEN"));
}

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "test_http_transport.moc"
