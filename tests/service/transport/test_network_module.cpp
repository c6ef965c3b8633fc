// The network module is loaded once, on first use or by the preload, from the one place the
// build installs it to, only when it comes from this very build and lies where nobody else
// can change it; requests and request passwords that come while it is loading wait for it
// and never fail for it.
#include "build_config.h"
#include "service/callback/request_password.h"
#include "service/transport/http_transport.h"
#include "service/transport/module_file_check.h"
#include "service/transport/network_loader.h"
#include "support/fake_http_server.h"

#include <QtTest>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kestal;
using namespace kestal::test;

namespace {

// Sets up the place a module is loaded from, inside `folder`; returns the module's path.
using Place = std::function<QString(const QString& folder)>;

// The module's own file name, as the platform names a plugin.
QString moduleName() {
    return QFileInfo(QStringLiteral(KESTAL_OWN_MODULE)).fileName();
}

QString copied(const QString& module, const QString& folder) {
    const QString path = folder + '/' + moduleName();
    return QFile::copy(module, path) ? path : QString();
}

QString withMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0 ? path : QString();
}

QString ownedBy(const QString& path, uid_t uid, gid_t gid) {
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0 ? path : QString();
}

gid_t primaryGroup() {
    const passwd* user = ::getpwuid(::geteuid());
    return user ? user->pw_gid : ::getegid();
}

// A group that is not the user's primary group.
constexpr gid_t OtherGroup = 54321;
constexpr uid_t OtherUser = 54321;

} // namespace

Q_DECLARE_METATYPE(Place)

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

    // What may not be loaded is refused before any of its code runs, its initialisers
    // included: a module of another build or no plugin at all (Qt reads the metadata from
    // the file), a pipe in the module's place (whoever read it would wait for a writer), and
    // a module that someone other than its owner could have put or changed there.
    void refused_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("asRootOnly"); // needs to give files away
        const QString foreign = KESTAL_FOREIGN_MODULE;
        const QString own = KESTAL_OWN_MODULE;
        QTest::newRow("another build")
            << Place([=](const QString& f) { return copied(foreign, f); }) << "different build"
            << false;
        QTest::newRow("not a plugin")
            << Place([](const QString& f) { return copied(KESTAL_ANONYMOUS_MODULE, f); })
            << "not a network module" << false;
        QTest::newRow("missing") << Place([](const QString& f) { return f + "/missing.so"; })
                                 << "cannot be found" << false;
        QTest::newRow("a pipe") << Place([](const QString& f) {
            const QString path = f + '/' + moduleName();
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
        }) << "not a regular file"
                                << false;
        QTest::newRow("a folder") << Place([](const QString& f) { return f; })
                                  << "not a regular file" << false;
        QTest::newRow("folder anyone can write") << Place([=](const QString& f) {
            return withMode(f, 0777).isEmpty() ? QString() : copied(own, f);
        }) << "can be written by everyone" << false;
        QTest::newRow("file anyone can write")
            << Place([=](const QString& f) { return withMode(copied(own, f), 0666); })
            << "can be written by everyone" << false;
        QTest::newRow("link into a folder anyone can write") << Place([=](const QString& f) {
            QDir(f).mkdir("open");
            const QString target = copied(own, withMode(f + "/open", 0777));
            const QString link = f + '/' + moduleName() + ".link";
            return QFile::link(target, link) ? link : QString();
        }) << "can be written by everyone" << false;
        QTest::newRow("folder of another group") << Place([=](const QString& f) {
            const QString folder = ownedBy(withMode(f, 0775), ::geteuid(), OtherGroup);
            return folder.isEmpty() ? QString() : copied(own, folder);
        }) << "group other than its owner's" << true;
        QTest::newRow("file of another user")
            << Place([=](const QString& f) { return ownedBy(copied(own, f), OtherUser, 0); })
            << "belongs to another user" << true;
    }
    void refused() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(Place, place);
        QFETCH(QString, failure);
        QFETCH(bool, asRootOnly);
        if (asRootOnly && ::geteuid() != 0)
            QSKIP("only root can give a file to another user or group");
        QTemporaryDir folder;
        const QString path = place(folder.path());
        QVERIFY(!path.isEmpty());
        std::string why;
        QCOMPARE(loadNetworkModuleFrom(QFile::encodeName(path).toStdString(), why), nullptr);
        QVERIFY2(QString::fromStdString(why).contains(failure), why.c_str());
        QVERIFY(!qEnvironmentVariableIsSet("KESTAL_FOREIGN_MODULE_LOADED"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    }

    // The module of this build loads where its owner alone can change it, and also where the
    // owner's own primary group can (a umask of 002 on a desktop with a group per user).
    void accepted_data() {
        QTest::addColumn<Place>("place");
        const QString own = KESTAL_OWN_MODULE;
        QTest::newRow("where the build puts it") << Place([=](const QString&) { return own; });
        QTest::newRow("a private copy") << Place([=](const QString& f) { return copied(own, f); });
        QTest::newRow("folder of the owner's group") << Place([=](const QString& f) {
            const QString folder = ownedBy(withMode(f, 0775), ::geteuid(), primaryGroup());
            return folder.isEmpty() ? QString() : withMode(copied(own, folder), 0775);
        });
    }
    void accepted() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(Place, place);
        QTemporaryDir folder;
        const QString path = place(folder.path());
        QVERIFY(!path.isEmpty());
        QCOMPARE(QString::fromStdString(moduleFileRefusal(QFile::encodeName(path).toStdString())),
                 QString());
        std::string why;
        QVERIFY2(loadNetworkModuleFrom(QFile::encodeName(path).toStdString(), why) != nullptr,
                 why.c_str());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "test_network_module.moc"
