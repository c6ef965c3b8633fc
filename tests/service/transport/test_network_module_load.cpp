// The network module as the program loads it, on every system: once, also when the first
// requests race the load that the window starts after its first frame.
#include "service/callback/request_password.h"
#include "service/transport/http_transport.h"
#include "service/transport/network_loader.h"
#include "support/fake_http_server.h"

#include <QtTest>
#include <thread>
#include <vector>

using namespace kestal;
using namespace kestal::test;

class TestNetworkModuleLoad : public QObject {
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
        const std::string password = CalculatedPassword("aZ3kP9qW", "        12345678", "abcd1234");
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < Requests; ++i) {
            QVERIFY(ok[i]);
            QCOMPARE(bodies[i], std::string("Statut:OK\r\n"));
        }
        QVERIFY(!password.empty());
    }

    void loadedOnce() {
        QVERIFY(networkModule() != nullptr);
        QCOMPARE(networkModule(), networkModule());
        preloadNetworkModule();
        QCOMPARE(networkModuleFailure(), std::string());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModuleLoad)
#include "test_network_module_load.moc"
