// The network module on Windows: loaded only when it comes from this very build and lies where
// nobody but its owner, the system and the administrators can change it, as the access lists of the
// file and its folder say; refused with the reason otherwise, before any of its code runs.
#include "build_config.h"
#include "service/transport/module_file_check.h"
#include "service/transport/network_loader.h"
#include "support/access_list_win.h"

#include <QtTest>
#include <functional>

using namespace kestal;
using namespace kestal::test;

namespace {

// Sets up the place a module is loaded from, inside `folder`; returns the module's path.
using Place = std::function<QString(const QString& folder)>;

QString moduleName() {
    return QFileInfo(QStringLiteral(KESTAL_OWN_MODULE)).fileName();
}

QString copied(const QString& module, const QString& folder) {
    const QString path = folder + '/' + moduleName();
    return !folder.isEmpty() && QFile::copy(module, path) ? path : QString();
}

// Why a place could not be made as asked, where the system keeps less than it was told.
QString notMade;

// The owner keeps every right; `others` are the entries added for everyone else.
QString withList(const QString& path, const QString& others) {
    const QString sddl = "D:P(A;OICI;FA;;;" + win::currentUser() + ")" + others;
    return !path.isEmpty() && win::setWritersExactly(path, sddl, notMade) ? path : QString();
}

QString ownedBy(const QString& path, const QString& account) {
    return !path.isEmpty() && win::setOwnerExactly(path, account, notMade) ? path : QString();
}

std::string utf8(const QString& path) {
    return path.toUtf8().toStdString();
}

} // namespace

Q_DECLARE_METATYPE(Place)

class TestNetworkModuleWin : public QObject {
    Q_OBJECT
private slots:
    // A module of another build or no plugin at all (Qt reads the metadata from the file),
    // and a module that someone other than its owner, the system and the administrators
    // could have put or changed there.
    void refused_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("failure");
        const QString foreign = KESTAL_FOREIGN_MODULE;
        const QString own = KESTAL_OWN_MODULE;
        QTest::newRow("another build")
            << Place([=](const QString& f) { return copied(foreign, f); }) << "different build";
        QTest::newRow("not a plugin")
            << Place([](const QString& f) { return copied(KESTAL_ANONYMOUS_MODULE, f); })
            << "not a network module";
        QTest::newRow("missing") << Place([](const QString& f) { return f + "/missing.dll"; })
                                 << "cannot be found";
        QTest::newRow("a folder") << Place([](const QString& f) { return f; })
                                  << "not a regular file";
        QTest::newRow("folder everyone can write")
            << Place([=](const QString& f) { return copied(own, withList(f, "(A;OICI;FA;;;WD)")); })
            << "can be written by everyone";
        QTest::newRow("folder the users can add files to") << Place([=](const QString& f) {
            return copied(own, withList(f, "(A;OICI;0x1200ab;;;BU)"));
        }) << "can be written by everyone";
        QTest::newRow("file everyone can write")
            << Place([=](const QString& f) { return withList(copied(own, f), "(A;;FA;;;WD)"); })
            << "can be written by everyone";
        QTest::newRow("file the users can write")
            << Place([=](const QString& f) { return withList(copied(own, f), "(A;;FRFW;;;BU)"); })
            << "can be written by everyone";
        QTest::newRow("file the authenticated users can change its list")
            << Place([=](const QString& f) { return withList(copied(own, f), "(A;;FRWD;;;AU)"); })
            << "can be written by everyone";
        QTest::newRow("file another account can write") << Place([=](const QString& f) {
            return withList(copied(own, f), "(A;;FRFW;;;" + win::Stranger + ")");
        }) << "can be written by a group other than its owner's";
        QTest::newRow("file of another user")
            << Place([=](const QString& f) { return ownedBy(copied(own, f), win::Stranger); })
            << "belongs to another user";
        QTest::newRow("folder of another user") << Place([=](const QString& f) {
            QDir(f).mkdir("theirs");
            return copied(own, ownedBy(f + "/theirs", win::Stranger));
        }) << "belongs to another user";
    }
    void refused() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(Place, place);
        QFETCH(QString, failure);
        QTemporaryDir folder;
        notMade.clear();
        const QString path = place(folder.path());
        if (path.isEmpty() && !notMade.isEmpty())
            QSKIP(qPrintable(notMade));
        QVERIFY(!path.isEmpty());
        std::string why;
        QCOMPARE(loadNetworkModuleFrom(utf8(path), why), nullptr);
        QVERIFY2(QString::fromStdString(why).contains(failure), why.c_str());
        QVERIFY(!qEnvironmentVariableIsSet("KESTAL_FOREIGN_MODULE_LOADED"));
        // Gives the folder back, so that it can go.
        withList(folder.path(), "");
    }

    // The module of this build loads where its owner alone can change it, or the system and
    // the administrators too, and where everyone may read it.
    void accepted_data() {
        QTest::addColumn<Place>("place");
        const QString own = KESTAL_OWN_MODULE;
        QTest::newRow("where the build puts it") << Place([=](const QString&) { return own; });
        QTest::newRow("a private copy") << Place([=](const QString& f) { return copied(own, f); });
        QTest::newRow("the system and the administrators may write")
            << Place([=](const QString& f) {
                   return withList(copied(own, withList(f, "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)")),
                                   "(A;;FA;;;SY)(A;;FA;;;BA)");
               });
        QTest::newRow("everyone may read and run it") << Place([=](const QString& f) {
            return withList(copied(own, withList(f, "(A;OICI;FRFX;;;WD)")), "(A;;FRFX;;;WD)");
        });
    }
    void accepted() {
        if (!build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(Place, place);
        QTemporaryDir folder;
        notMade.clear();
        const QString path = place(folder.path());
        if (path.isEmpty() && !notMade.isEmpty())
            QSKIP(qPrintable(notMade));
        QVERIFY(!path.isEmpty());
        QCOMPARE(QString::fromStdString(moduleFileRefusal(utf8(path))), QString());
        std::string why;
        QVERIFY2(loadNetworkModuleFrom(utf8(path), why) != nullptr, why.c_str());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModuleWin)
#include "test_network_module_win.moc"
