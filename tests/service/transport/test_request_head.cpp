/*
 * Pins down the exact text that requests and proxy settings turn into: how a URL is taken apart
 * and written back, which header lines go out on each route and in what order, and which proxy
 * host and port pairs are accepted. The tests come in pairs: a slot ending in _data fills a table,
 * and Qt Test runs the slot of the same name once per row, fetching the cells by column name. The
 * checks work on returned values alone, so no server is needed. Since whole strings are compared,
 * a changed order, letter case or default port fails a row.
 */
#include "service/transport/request_head.h"
#include "service/transport/request_url.h"

#include <QtTest>

using namespace kestal;

// Table cells pass through Qt's meta-type system, which has to know a type before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(std::string)

namespace {
using LineList = std::vector<std::string>;
}
// The macro specialises a Qt template and so must stand at global scope, outside the unnamed
// namespace that holds the alias.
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
    void proxyAddresses_data();
    void proxyAddresses();
    void proxyValues_data();
    void proxyValues();
};

void TestRequestHead::parsesUrls_data() {
    QTest::addColumn<std::string>("url");
    QTest::addColumn<std::string>("hostLine");
    QTest::addColumn<std::string>("absoluteTarget");
    QTest::addColumn<std::string>("connectionUrl");
    // The URL doubles as the row name, so a failure shows which URL broke. Cells are wrapped in
    // std::string because Qt Test stores a bare literal as a QString, which would not match the
    // column type.
    auto row = [](const char* url, const char* host, const char* absolute, const char* connect) {
        QTest::newRow(url) << std::string(url) << std::string(host) << std::string(absolute)
                           << std::string(connect);
    };
    // With no port given, https means 443, and the Host value spells it out.
    row("https://shop.example/webapp/request?maps=%7B%7D", "shop.example:443",
        "https://shop.example:443/webapp/request?maps=%7B%7D", "https://shop.example:443/");
    row("https://shop.example:443/a", "shop.example:443", "https://shop.example:443/a",
        "https://shop.example:443/");
    row("http://cb.example:81/button?", "cb.example:81", "http://cb.example:81/button?",
        "http://cb.example:81/");
    // Port 80 is the one left out of the Host value, while the target and the connection URL still
    // carry it.
    row("http://cb.example:80/CheckDesktopVersion?", "cb.example",
        "http://cb.example:80/CheckDesktopVersion?", "http://cb.example:80/");
    row("http://cb.example/button", "cb.example", "http://cb.example:80/button",
        "http://cb.example:80/");
    // The omission goes by the number and not by the scheme: https on port 80 loses it too,
    // although 80 is not the default of https.
    row("https://shop.example:80/x", "shop.example", "https://shop.example:80/x",
        "https://shop.example:80/");
    // The scheme is recognised in any case and written in lower case, the host keeps its case, and
    // a missing path becomes "/".
    row("HTTP://Host.Example:8080", "Host.Example:8080", "http://Host.Example:8080/",
        "http://Host.Example:8080/");
    // User name and password are dropped from all three results.
    row("http://user:pw@h:81/p", "h:81", "http://h:81/p", "http://h:81/");
    row("http://[::1]:8080/p", "[::1]:8080", "http://[::1]:8080/p", "http://[::1]:8080/");
    // A query right after the host also ends it, and "/" is put in front of the query.
    row("http://h?x=1", "h", "http://h:80/?x=1", "http://h:80/");
    row("http://h/p?q#fragment", "h", "http://h:80/p?q#fragment", "http://h:80/");
    // A "#" ends the port as well; the "?" behind it is ordinary fragment text, and the fragment
    // stays in the target.
    row("http://h:81#x?", "h:81", "http://h:81/#x?", "http://h:81/");
}

// QVERIFY leaves the slot on failure, so the dereferences below are reached only with a parsed
// URL.
void TestRequestHead::parsesUrls() {
    QFETCH(std::string, url);
    QFETCH(std::string, hostLine);
    QFETCH(std::string, absoluteTarget);
    QFETCH(std::string, connectionUrl);
    const auto parsed = parseRequestUrl(url);
    QVERIFY(parsed);
    QCOMPARE(hostHeaderValue(*parsed), hostLine);
    // The namespace is needed here: the variables made by QFETCH hide the functions of the same
    // name.
    QCOMPARE(kestal::absoluteTarget(*parsed), absoluteTarget);
    QCOMPARE(kestal::connectionUrl(*parsed), connectionUrl);
}

void TestRequestHead::rejectsUrls_data() {
    QTest::addColumn<std::string>("url");
    // Ports 0 and 65536 lie just outside the accepted range. A line break would let the URL add a
    // header line of its own ("X: y"). A "%" in the host is refused even after a user name or
    // inside IPv6 brackets, since a reader that decodes "a%2eb" would see the different host
    // "a.b".
    for (const char* url :
         {"ftp://h/", "file:///etc/passwd", "h/p", "http://", "http:///p", "http://:80/",
          "http://h:0/", "http://h:65536/", "http://h:8a/", "http://h/a b", "http://h/a\r\nX: y",
          "http://h/\x7F", "http://[::1/", "http://[]:80/", "http://[::1]x/", "http://a%2eb/",
          "https://%63cc/p", "http://u@h%41:81/", "http://[fe80::1%25eth0]/"})
        QTest::newRow(url) << std::string(url);
}

void TestRequestHead::rejectsUrls() {
    QFETCH(std::string, url);
    QVERIFY(!parseRequestUrl(url));
}

void TestRequestHead::headerLines_data() {
    QTest::addColumn<std::string>("url");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("postSize"); // -1: GET
    QTest::addColumn<LineList>("expected");
    const std::string ua = "User-Agent: Mozilla/4.0 (compatible; Synapse)";
    // These two lines close the expected list of every row, after the other User-Agent line.
    const LineList tail = {"User-Agent: Desktop Kestal", "Cache-Control: no-cache"};
    auto join = [](LineList head, const LineList& rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    // On this route the authorization comes directly after Host, and Proxy-Connection takes the
    // place of Connection.
    QTest::newRow("plain proxy, authorization second")
        << std::string("http://cb.example:81/button") << int(Route::PlainProxy) << -1
        << join({"Host: cb.example:81", "Proxy-Authorization: Basic dTpw", "Keep-Alive: 300",
                 "Proxy-Connection: keep-alive", ua},
                tail);
    // The test passes an authorization for this row too, but it must not appear: inside the tunnel
    // the lines would reach the server, so the credentials belong to the CONNECT request.
    QTest::newRow("tunnel: the head of a direct request")
        << std::string("https://shop.example/api") << int(Route::ProxyTunnel) << 12
        << join({"Host: shop.example:443", "Keep-Alive: 300", "Connection: keep-alive", ua,
                 "Content-Type: application/x-www-form-urlencoded", "Content-Length: 12"},
                tail);
    // A body of size 0 gives the same lines as a GET.
    QTest::newRow("empty POST: no content lines")
        << std::string("http://cb.example:81/button") << int(Route::Direct) << 0
        << join({"Host: cb.example:81", "Keep-Alive: 300", "Connection: keep-alive", ua}, tail);
}

void TestRequestHead::headerLines() {
    QFETCH(std::string, url);
    QFETCH(int, route);
    QFETCH(int, postSize);
    QFETCH(LineList, expected);
    // A negative postSize leaves the optional empty, which keeps a GET distinct from a POST of 0
    // bytes.
    std::optional<std::size_t> size;
    if (postSize >= 0)
        size = static_cast<std::size_t>(postSize);
    // The URL is dereferenced unchecked, so rows may only hold URLs that parse.
    const auto lines =
        requestHeaderLines(*parseRequestUrl(url), static_cast<Route>(route), "Basic dTpw", size);
    QCOMPARE(lines, expected);
}

void TestRequestHead::proxyValues_data() {
    QTest::addColumn<std::string>("actual");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("basic credentials")
        << proxyAuthorizationValue("user", "pass") << std::string("Basic dXNlcjpwYXNz");
    QTest::newRow("empty password")
        << proxyAuthorizationValue("user", "") << std::string("Basic dXNlcjo=");
    // The user name decides: without one the value is empty even if a password is set.
    QTest::newRow("no user, no line") << proxyAuthorizationValue("", "pass") << std::string();
    // The list is tested first because front() on an empty vector is undefined; an empty list then
    // shows up as a plain mismatch.
    QTest::newRow("CONNECT with authorization")
        << (connectHeaderLines("Basic eA==").empty() ? std::string()
                                                     : connectHeaderLines("Basic eA==").front())
        << std::string("Proxy-Authorization: Basic eA==");
    QTest::newRow("CONNECT without authorization")
        << std::to_string(connectHeaderLines("").size()) << std::string("0");
}

// What a settings file may hold as proxyhost and proxyport. Anything that is not a host
// name or an address could point libcurl elsewhere ("user@host", "host/path", a line break).
void TestRequestHead::proxyAddresses_data() {
    QTest::addColumn<std::string>("host");
    QTest::addColumn<std::string>("port");
    QTest::addColumn<std::string>("expected"); // empty: refused
    // Host and port are std::string so that a row can carry a NUL byte.
    auto row = [](const char* name, std::string host, std::string port, std::string expected) {
        QTest::newRow(name) << host << port << expected;
    };
    row("empty port means 8081", "proxy.lan", "", "http://proxy.lan:8081");
    row("given port", "10.0.0.1", "3128", "http://10.0.0.1:3128");
    // The port is written back as a number: "03128" comes out as 3128.
    row("leading zeros read as the number", "proxy.lan", "03128", "http://proxy.lan:3128");
    // Without brackets the colons of the address would run into the one before the port.
    row("bare IPv6 gets brackets", "::1", "3128", "http://[::1]:3128");
    row("bracketed IPv6 kept", "[fe80::1]", "8080", "http://[fe80::1]:8080");
    row("final dot", "proxy.example.", "1", "http://proxy.example.:1");
    row("underscore and hyphen", "my_proxy-1.lan", "65535", "http://my_proxy-1.lan:65535");
    row("port 0", "proxy.lan", "0", "");
    row("port past 65535", "proxy.lan", "65536", "");
    row("port with letters", "proxy.lan", "80a", "");
    row("negative port", "proxy.lan", "-1", "");
    row("port with a sign", "proxy.lan", "+80", "");
    row("user in the host", "user@evil.example", "80", "");
    row("path in the host", "evil.example/x", "80", "");
    row("port in the host", "proxy.lan:3128", "", "");
    row("line break in the host", "proxy.lan\nX: y", "80", "");
    row("blank in the host", "proxy lan", "80", "");
    row("empty label", "proxy..lan", "80", "");
    row("label starting with a hyphen", "-proxy.lan", "80", "");
    // A DNS label holds at most 63 characters, so 64 is the first length refused.
    row("label of 64 characters", std::string(64, 'a') + ".lan", "80", "");
    row("half an IPv6 bracket", "[::1", "80", "");
    row("scheme in the host", "http://proxy.lan", "80", "");
    // The explicit length keeps the bytes from the NUL on; without it the string would end at
    // "::", an address by itself.
    row("NUL after an IPv6 address", std::string("::\0evil.example", 16), "80", "");
    row("NUL inside an IPv6 address", std::string("[::1\0]", 6), "80", "");
}

void TestRequestHead::proxyAddresses() {
    QFETCH(std::string, host);
    QFETCH(std::string, port);
    QFETCH(std::string, expected);
    // A refusal comes back as an empty optional, which value_or turns into the empty cell of the
    // table.
    QCOMPARE(proxyAddress(host, port).value_or(std::string()), expected);
}

void TestRequestHead::proxyValues() {
    QFETCH(std::string, actual);
    QFETCH(std::string, expected);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestRequestHead)
#include "test_request_head.moc"
