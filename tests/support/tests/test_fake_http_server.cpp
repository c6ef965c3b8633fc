/*
 * Tests the fake HTTP server and fake proxy themselves, driving them through the real transport
 * functions. They check that a server can be destroyed while a reply hangs, that requests are
 * logged in order and can be cleared, and that a proxy can refuse and later forward.
 */
#include "service/transport/http_transport.h"
#include "support/fake_http_server.h"
#include "support/fake_proxy.h"

#include <QtTest>
#include <future>

using namespace kestal;
using namespace kestal::test;
using namespace std::chrono_literals;

class TestFakeHttpServer : public QObject {
    Q_OBJECT

private slots:
    void stopsPromptlyWhileAConnectionStalls_data();
    void stopsPromptlyWhileAConnectionStalls();
    void recordsInArrivalOrderAndClears();
    void proxyRefusalCanBeLifted();
};

// Qt Test runs the test of the same name once for each row; the kind travels as an int and is cast
// back there.
void TestFakeHttpServer::stopsPromptlyWhileAConnectionStalls_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("silent") << int(Reply::Kind::Silent);
    QTest::newRow("stalled mid-body") << int(Reply::Kind::StallAfter);
    QTest::newRow("slow trickle") << int(Reply::Kind::Trickle);
}

void TestFakeHttpServer::stopsPromptlyWhileAConnectionStalls() {
    QFETCH(int, kind);
    // Held by pointer so that the test can destroy the server while the client is still connected.
    auto server = std::make_unique<FakeHttpServer>();
    server->setHandler([kind](const RecordedRequest&) {
        Reply reply{200, "0123456789"};
        reply.kind = static_cast<Reply::Kind>(kind);
        reply.stallAfterBytes = 3;
        reply.trickleDelay = 20s;
        return reply;
    });
    TransportOptions options;
    // Far longer than the limits below, so the client's own timeout cannot be what ends the
    // request.
    options.readTimeout = 60s;
    const std::string url = server->url("/stall");
    // The lambda refers to `options` and `url`, declared earlier and so destroyed later: if a
    // check returns early, the future's destructor first waits for the thread.
    auto client = std::async(std::launch::async, [&] {
        std::string response;
        std::int32_t start = 0;
        ProxyHttpGetURL(options, url, "", response, start);
        return response;
    });
    // The request must have reached the server, or there would be no stalled connection to stop.
    QVERIFY(server->waitForRequests(1, 10s));
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    // Five seconds is well under the 20-second trickle delay, so a server that slept through it
    // would fail.
    QVERIFY(std::chrono::steady_clock::now() - start < 5s);
    // The client sees the connection close instead of waiting out its minute.
    QVERIFY(client.wait_for(10s) == std::future_status::ready);
    // At most 3 of the 10 body bytes may have arrived before the close.
    QVERIFY(client.get().size() <= 3);
}

void TestFakeHttpServer::recordsInArrivalOrderAndClears() {
    FakeHttpServer server;
    std::string response;
    std::int32_t start = 0;
    // Each post returns before the next starts, so the arrival order is certain.
    for (const char* data : {"a=1", "b=2", "c=3"})
        QVERIFY(ProxyHttpPostURL({}, server.url("/p"), data, response, start));
    QVERIFY(server.waitForRequests(3, 1s));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), std::size_t(3));
    QCOMPARE(requests[0].body, std::string("a=1"));
    QCOMPARE(requests[2].body, std::string("c=3"));
    QCOMPARE(requests[1].method, std::string("POST"));
    QCOMPARE(requests[1].target, std::string("/p"));
    server.clearRequests();
    QVERIFY(server.requests().empty());
    // The wait has to run out: the three cleared requests must no longer count.
    QVERIFY(!server.waitForRequests(1, 50ms));
}

void TestFakeHttpServer::proxyRefusalCanBeLifted() {
    FakeHttpServer origin;
    origin.setHandler([](const RecordedRequest&) { return Reply{200, "through"}; });
    FakeProxy proxy;
    TransportOptions options;
    options.proxy = [&] {
        return ProxySettings{"127.0.0.1", std::to_string(proxy.port()), "", ""};
    };
    std::string response;
    std::int32_t start = 0;
    proxy.refuseWith(407);
    // The call returns true even for a 407, so the refusal shows only in the empty body.
    QVERIFY(ProxyHttpGetURL(options, origin.url("/x"), "", response, start));
    QVERIFY(response.empty()); // a plain request gets the proxy's empty 407 answer
    proxy.refuseWith(0);
    QVERIFY(ProxyHttpGetURL(options, origin.url("/x"), "", response, start));
    QCOMPARE(response, std::string("through"));
    QCOMPARE(proxy.receivedHeads().size(), std::size_t(2));
    // The proxy saw both requests but the origin only one, so the refused one was not forwarded.
    QCOMPARE(origin.requests().size(), std::size_t(1));
    // The origin gets an origin-form target and no Proxy- lines.
    QVERIFY(origin.requests()[0].head.starts_with("GET /x? HTTP/1.0\r\n"));
    QVERIFY(origin.requests()[0].head.find("Proxy-") == std::string::npos);
}

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "test_fake_http_server.moc"
