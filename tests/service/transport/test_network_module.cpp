// The network module is loaded from the one place the build installs it to, only when it
// comes from this very build and lies where nobody else can change it; what runs is the file
// that was checked, never one beside it or one put in its place afterwards.
#include "build_config.h"
#include "service/transport/module_file_check.h"
#include "service/transport/network_loader.h"
#include "service/transport/network_module.h"
#include "support/acting_as.h"
#include "support/module_places.h"

#include <QtTest>
#include <cstring>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace kestal;
using namespace kestal::test;

namespace {

gid_t primaryGroup() {
    const passwd* user = ::getpwuid(::geteuid());
    return user ? user->pw_gid : ::getegid();
}

// A user of the system whose primary group is shared with others, or whose group is not named
// as they are (Debian's sync, in nogroup): write by that group is write by others.
struct SystemUser {
    uid_t uid;
    gid_t gid;
};
std::optional<SystemUser> userOfASharedGroup() {
    ::setpwent();
    std::optional<SystemUser> found;
    while (const passwd* user = ::getpwent()) {
        const group* primary = ::getgrgid(user->pw_gid);
        if (user->pw_uid != 0 && primary != nullptr &&
            std::strcmp(primary->gr_name, user->pw_name) != 0) {
            found = SystemUser{user->pw_uid, user->pw_gid};
            break;
        }
    }
    ::endpwent();
    return found;
}

} // namespace

class TestNetworkModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("KESTAL_PLANTED_MARKER", QFile::encodeName(plantedMarker())); }
    void cleanupTestCase() { QFile::remove(plantedMarker()); }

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
        // A link is not followed, wherever it leads: what is checked is what is loaded.
        QTest::newRow("a link in its place") << Place([=](const QString& f) {
            const QString target = copied(own, madeFolder(f + "/real", 0700));
            const QString link = f + '/' + moduleName();
            return QFile::link(target, link) ? link : QString();
        }) << "is a link" << false;
        QTest::newRow("folder of another group") << Place([=](const QString& f) {
            const QString folder = ownedBy(withMode(f, 0775), ::geteuid(), OtherGroup);
            return folder.isEmpty() ? QString() : copied(own, folder);
        }) << "group that is not its owner's alone"
                                                 << true;
        QTest::newRow("file of another user")
            << Place([=](const QString& f) { return ownedBy(copied(own, f), OtherUser, 0); })
            << "belongs to another user" << true;
        // Whoever may write a folder above may rename the module's folder and put their own in
        // its place between the check and the load.
        QTest::newRow("a folder above anyone can write") << Place([=](const QString& f) {
            return copied(own, madeFolder(madeFolder(f + "/open", 0777) + "/module", 0700));
        }) << "/open can be written by everyone" << false;
        QTest::newRow("a folder above of another user") << Place([=](const QString& f) {
            const QString theirs = ownedBy(madeFolder(f + "/theirs", 0755), OtherUser, 0);
            return copied(own, madeFolder(theirs + "/module", 0700));
        }) << "/theirs belongs to another user" << true;
        QTest::newRow("a .avx2 sibling in a folder of another group")
            << Place([=](const QString& f) {
                   const QString folder = ownedBy(withMode(f, 0775), ::geteuid(), OtherGroup);
                   return folder.isEmpty() ? QString() : withPlantedSibling(copied(own, folder));
               })
            << "group that is not its owner's alone" << true;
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
        QVERIFY(!plantedLibraryRan());
        ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    }

    // A folder of the user's primary group that the group may write, where that group is
    // shared: any other member could put their own module there.
    void primaryGroupSharedWithOthersRefused() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        const std::optional<SystemUser> user = userOfASharedGroup();
        QVERIFY2(user.has_value(), "no user of the system has a shared primary group");
        QTemporaryDir folder;
        QVERIFY(!withMode(folder.path(), 0755).isEmpty());
        const QString shared =
            ownedBy(madeFolder(folder.filePath("shared"), 0775), user->uid, user->gid);
        const QString path =
            ownedBy(withMode(copied(KESTAL_OWN_MODULE, shared), 0664), user->uid, user->gid);
        QVERIFY(!path.isEmpty());
        std::string why;
        {
            const ActingAs acting(user->uid);
            QVERIFY(acting.acting());
            QCOMPARE(loadNetworkModuleFrom(QFile::encodeName(path).toStdString(), why), nullptr);
        }
        QVERIFY2(QString::fromStdString(why).contains("/shared can be written by a group that is "
                                                      "not its owner's alone"),
                 why.c_str());
    }

    // The folder is renamed away after the check and another put in its place, holding a
    // library of someone else's under the module's name: the file that was checked is the one
    // that runs.
    void folderSwappedAfterTheCheckChangesNothing() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QTemporaryDir folder;
        const QString module =
            copied(KESTAL_OWN_MODULE, madeFolder(folder.filePath("module"), 0700));
        QVERIFY(
            !copied(KESTAL_FOREIGN_MODULE, madeFolder(folder.filePath("planted"), 0700)).isEmpty());
        const std::string path = QFile::encodeName(module).toStdString();
        CheckedModuleFile checked = openCheckedModuleFile(path);
        QCOMPARE(QString::fromStdString(checked.refusal), QString());
        QVERIFY(QDir(folder.path()).rename("module", "checked"));
        QVERIFY(QDir(folder.path()).rename("planted", "module"));
        std::string why;
        const network::Functions* functions =
            loadCheckedNetworkModule(std::move(checked.file), path, why);
        QVERIFY2(functions != nullptr, why.c_str());
        QVERIFY(functions->initialise != nullptr);
        QVERIFY(!plantedLibraryRan());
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
        // Others may add to a sticky folder, but not rename or remove what is the user's.
        QTest::newRow("below a sticky folder open to all") << Place([=](const QString& f) {
            return copied(own, madeFolder(madeFolder(f + "/sticky", 01777) + "/module", 0700));
        });
        // What Qt 6.4 would load in its place on a processor with AVX2.
        QTest::newRow("beside a planted .avx2 sibling")
            << Place([=](const QString& f) { return withPlantedSibling(copied(own, f)); });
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
        QVERIFY(!plantedLibraryRan());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "test_network_module.moc"
