// The network module is loaded on first use or by the preload, only from the program's own
// folders, only when it comes from this very build, and never waited for without bound;
// requests, digests and request passwords that come while it is loading wait for it and
// never fail for it.
#include "build_config.h"
#include "service/callback/icon_cache.h"
#include "service/callback/request_password.h"
#include "service/transport/http_transport.h"
#include "service/transport/module_folders.h"
#include "service/transport/module_load.h"
#include "service/transport/network_loader.h"
#include "support/fake_http_server.h"

#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace kestal;
using namespace kestal::test;
using namespace std::chrono_literals;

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
        QCOMPARE(networkModuleFailure(), std::string());
        QVERIFY(networkModuleSettled(0ms));
    }

    // Only the program's own run path counts, and of it only what names a folder whatever
    // the current folder: an empty entry is the current folder to the dynamic loader.
    void moduleFolders_data() {
        QTest::addColumn<QString>("runPath");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QStringList>("folders");
        const QString bin = "/usr/bin";
        QTest::newRow("absolute") << "/opt/kestal/lib" << bin << QStringList{"/opt/kestal/lib"};
        QTest::newRow("$ORIGIN") << "$ORIGIN/../lib/kestal" << bin
                                 << QStringList{"/usr/bin/../lib/kestal"};
        QTest::newRow("${ORIGIN}")
            << "${ORIGIN}/../lib/kestal" << bin << QStringList{"/usr/bin/../lib/kestal"};
        QTest::newRow("$ORIGIN alone") << "$ORIGIN" << bin << QStringList{"/usr/bin"};
        QTest::newRow("empty entries") << ":/a::/b:" << bin << QStringList{"/a", "/b"};
        QTest::newRow("relative entries") << "lib:./lib:../lib" << bin << QStringList{};
        QTest::newRow("other tokens") << "$LIB/kestal:/usr/$PLATFORM" << bin << QStringList{};
        QTest::newRow("$ORIGIN inside a name") << "$ORIGINAL/lib" << bin << QStringList{};
        QTest::newRow("$ORIGIN not at the start") << "/x/$ORIGIN" << bin << QStringList{};
        QTest::newRow("program folder unknown") << "$ORIGIN/lib:/a"
                                                << "" << QStringList{"/a"};
        QTest::newRow("relative program folder") << "$ORIGIN/lib"
                                                 << "bin" << QStringList{};
        QTest::newRow("no run path") << "" << bin << QStringList{};
    }
    void moduleFolders() {
        QFETCH(QString, runPath);
        QFETCH(QString, origin);
        QFETCH(QStringList, folders);
        QStringList found;
        for (const std::string& folder :
             kestal::moduleFolders(runPath.toStdString(), origin.toStdString()))
            found << QString::fromStdString(folder);
        QCOMPARE(found, folders);
    }

    // A module of another build, or one that does not say which build it is, is refused
    // before any of its code runs, its initialisers included. A pipe in the module's place
    // is refused at once: the dynamic loader would wait on it for a writer, holding the lock
    // that every new thread of the program needs.
    void moduleOfAnotherBuildRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");
        QTest::newRow("another identity") << KESTAL_FOREIGN_MODULE << "not the network module";
        QTest::newRow("no identity") << KESTAL_ANONYMOUS_MODULE << "not the network module";
        QTest::newRow("missing") << "/nonexistent/libkestal_network.so"
                                 << "nonexistent";
        QTest::newRow("a pipe") << "<pipe>"
                                << "not a library file";
    }
    void moduleOfAnotherBuildRefused() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(QString, path);
        QFETCH(QString, failure);
        QTemporaryDir folder;
        if (path == "<pipe>") {
            path = folder.filePath("libkestal_network.so");
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        std::string why;
        QCOMPARE(loadNetworkModuleFrom(path.toStdString(), why), nullptr);
        QVERIFY2(QString::fromStdString(why).contains(failure), why.c_str());
        QVERIFY(!qEnvironmentVariableIsSet("KESTAL_FOREIGN_MODULE_LOADED"));
    }

    void moduleOfThisBuildLoads() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        std::string why;
        QVERIFY2(loadNetworkModuleFrom(KESTAL_OWN_MODULE, why) != nullptr, why.c_str());
    }

    // A load that hangs (a module on a stalled file system) is waited for with a bound:
    // whoever asks meanwhile gets no module and the reason, and the exit can tell.
    void loadThatHangsIsNotWaitedFor() {
        std::atomic<bool> release{false};
        ModuleLoad load([&release] {
            while (!release)
                std::this_thread::sleep_for(1ms);
            return LoadedModule{networkModule(), ""};
        });
        QVERIFY(load.settled(0ms)); // not started
        const LoadedModule early = load.get(20ms);
        QCOMPARE(early.functions, nullptr);
        QVERIFY(QString::fromStdString(early.failure).contains("still loading"));
        // Once given up, it is not waited for again (were it, this test would time out).
        QCOMPARE(load.get(10min).functions, nullptr);
        QVERIFY(!load.settled(20ms));
        release = true;
        QVERIFY(load.settled(10s));
        QCOMPARE(load.get(0ms).functions, networkModule());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "test_network_module.moc"
