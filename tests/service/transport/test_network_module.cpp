// The network module is loaded on first use or by the preload; requests, digests and
// request passwords that come while it is loading wait for it and never fail for it.
#include "service/callback/icon_cache.h"
#include "service/callback/request_password.h"
#include "service/transport/http_transport.h"
#include "service/transport/network_loader.h"
#include "support/fake_http_server.h"

#include <QtTest>
#include <thread>
#include <vector>

using namespace kestal;
using namespace kestal::test;

class TestNetworkModule : public QObject {
    Q_OBJECT
private slots:
    // Runs first, in a process that has not loaded the module yet.
    void firstCallsRacingThePreloadAllSucceed() {
        FakeHttpServer server;
        server.setHandler([](const RecordedRequest&) { return Reply{200, "Statut:OK\r\n"}; });
        preloadNetworkModule();
        constexpr int Requests = 4;
        std::vector<std::string> bodies(Requests);
        std::vector<int> ok(Requests, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < Requests; ++i) {
            threads.emplace_back([&, i] {
                std::int32_t start = 0;
                ok[i] = ProxyHttpGetURL(TransportOptions{}, server.url("/button"), "", bodies[i],
                                        start);
            });
        }
        const std::string name = iconFileName("commande_33x30.png");
        const std::string password = CalculatedPassword("aZ3kP9qW", "        12345678", "abcd1234");
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < Requests; ++i) {
            QVERIFY(ok[i]);
            QCOMPARE(bodies[i], std::string("Statut:OK\r\n"));
        }
        QCOMPARE(name.size(), std::size_t(36));
        QVERIFY(!password.empty());
    }

    void loadedOnce() {
        QVERIFY(networkModule() != nullptr);
        QCOMPARE(networkModule(), networkModule());
        preloadNetworkModule();
        QCOMPARE(networkModule()->interfaceVersion, network::InterfaceVersion);
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "test_network_module.moc"
