#include "service/request_head.h"
#include "service/request_url.h"

#include <QtTest>

using namespace kestal;

Q_DECLARE_METATYPE(std::string)

namespace {
using LineList = std::vector<std::string>;
}
Q_DECLARE_METATYPE(LineList)

class TestRequestHead : public QObject {
    Q_OBJECT

private slots:
    void parsesUrls_data();
    void parsesUrls();
    void rejectsUrls_data();
    void rejectsUrls();
    void headerLines_data();
    void headerLines();
    void proxyValues_data();
    void proxyValues();
};

void TestRequestHead::parsesUrls_data() {
    QTest::addColumn<std::string>("url");
    QTest::addColumn<std::string>("hostLine");
    QTest::addColumn<std::string>("absoluteTarget");
    QTest::addColumn<std::string>("connectionUrl");
    auto row = [](const char* url, const char* host, const char* absolute, const char* connect) {
        QTest::newRow(url) << std::string(url) << std::string(host) << std::string(absolute)
                           << std::string(connect);
    };
    row("https://shop.example/webapp/request?maps=%7B%7D", "shop.example:443",
        "https://shop.example:443/webapp/request?maps=%7B%7D", "https://shop.example:443/");
    row("https://shop.example:443/a", "shop.example:443", "https://shop.example:443/a",
        "https://shop.example:443/");
    row("http://cb.example:81/button?", "cb.example:81", "http://cb.example:81/button?",
        "http://cb.example:81/");
    row("http://cb.example:80/CheckDesktopVersion?", "cb.example",
        "http://cb.example:80/CheckDesktopVersion?", "http://cb.example:80/");
    row("http://cb.example/button", "cb.example", "http://cb.example:80/button",
        "http://cb.example:80/");
    row("https://shop.example:80/x", "shop.example", "https://shop.example:80/x",
        "https://shop.example:80/");
    row("HTTP://Host.Example:8080", "Host.Example:8080", "http://Host.Example:8080/",
        "http://Host.Example:8080/");
    row("http://user:pw@h:81/p", "h:81", "http://h:81/p", "http://h:81/");
    row("http://[::1]:8080/p", "[::1]:8080", "http://[::1]:8080/p", "http://[::1]:8080/");
    row("http://h?x=1", "h", "http://h:80/?x=1", "http://h:80/");
    row("http://h/p?q#fragment", "h", "http://h:80/p?q#fragment", "http://h:80/");
    row("http://h:81#x?", "h:81", "http://h:81/#x?", "http://h:81/");
}

void TestRequestHead::parsesUrls() {
    QFETCH(std::string, url);
    QFETCH(std::string, hostLine);
    QFETCH(std::string, absoluteTarget);
    QFETCH(std::string, connectionUrl);
    const auto parsed = ParseRequestUrl(url);
    QVERIFY(parsed);
    QCOMPARE(HostHeaderValue(*parsed), hostLine);
    QCOMPARE(AbsoluteTarget(*parsed), absoluteTarget);
    QCOMPARE(ConnectionUrl(*parsed), connectionUrl);
}

void TestRequestHead::rejectsUrls_data() {
    QTest::addColumn<std::string>("url");
    for (const char* url :
         {"ftp://h/", "file:///etc/passwd", "h/p", "http://", "http:///p", "http://:80/",
          "http://h:0/", "http://h:65536/", "http://h:8a/", "http://h/a b", "http://h/a\r\nX: y",
          "http://h/\x7F", "http://[::1/", "http://[]:80/", "http://[::1]x/", "http://a%2eb/",
          "https://%63cc/p", "http://u@h%41:81/", "http://[fe80::1%25eth0]/"})
        QTest::newRow(url) << std::string(url);
}

void TestRequestHead::rejectsUrls() {
    QFETCH(std::string, url);
    QVERIFY(!ParseRequestUrl(url));
}

void TestRequestHead::headerLines_data() {
    QTest::addColumn<std::string>("url");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("postSize"); // -1: GET
    QTest::addColumn<LineList>("expected");
    const std::string ua = "User-Agent: Mozilla/4.0 (compatible; Synapse)";
    const LineList tail = {"User-Agent: Desktop Kestal", "Cache-Control: no-cache"};
    auto join = [](LineList head, const LineList& rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    QTest::newRow("plain proxy, authorization second")
        << std::string("http://cb.example:81/button") << int(Route::PlainProxy) << -1
        << join({"Host: cb.example:81", "Proxy-Authorization: Basic dTpw", "Keep-Alive: 300",
                 "Proxy-Connection: keep-alive", ua},
                tail);
    QTest::newRow("tunnel: the head of a direct request")
        << std::string("https://shop.example/api") << int(Route::ProxyTunnel) << 12
        << join({"Host: shop.example:443", "Keep-Alive: 300", "Connection: keep-alive", ua,
                 "Content-Type: application/x-www-form-urlencoded", "Content-Length: 12"},
                tail);
    QTest::newRow("empty POST: no content lines")
        << std::string("http://cb.example:81/button") << int(Route::Direct) << 0
        << join({"Host: cb.example:81", "Keep-Alive: 300", "Connection: keep-alive", ua}, tail);
}

void TestRequestHead::headerLines() {
    QFETCH(std::string, url);
    QFETCH(int, route);
    QFETCH(int, postSize);
    QFETCH(LineList, expected);
    std::optional<std::size_t> size;
    if (postSize >= 0)
        size = static_cast<std::size_t>(postSize);
    const auto lines =
        RequestHeaderLines(*ParseRequestUrl(url), static_cast<Route>(route), "Basic dTpw", size);
    QCOMPARE(lines, expected);
}

void TestRequestHead::proxyValues_data() {
    QTest::addColumn<std::string>("actual");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("empty port means 8081")
        << ProxyAddress("proxy.lan", "") << std::string("http://proxy.lan:8081");
    QTest::newRow("given port") << ProxyAddress("10.0.0.1", "3128")
                                << std::string("http://10.0.0.1:3128");
    QTest::newRow("IPv6 proxy") << ProxyAddress("::1", "3128") << std::string("http://[::1]:3128");
    QTest::newRow("basic credentials")
        << ProxyAuthorizationValue("user", "pass") << std::string("Basic dXNlcjpwYXNz");
    QTest::newRow("empty password")
        << ProxyAuthorizationValue("user", "") << std::string("Basic dXNlcjo=");
    QTest::newRow("no user, no line") << ProxyAuthorizationValue("", "pass") << std::string();
    QTest::newRow("CONNECT with authorization")
        << (ConnectHeaderLines("Basic eA==").empty() ? std::string()
                                                     : ConnectHeaderLines("Basic eA==").front())
        << std::string("Proxy-Authorization: Basic eA==");
    QTest::newRow("CONNECT without authorization")
        << std::to_string(ConnectHeaderLines("").size()) << std::string("0");
}

void TestRequestHead::proxyValues() {
    QFETCH(std::string, actual);
    QFETCH(std::string, expected);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestRequestHead)
#include "test_request_head.moc"
