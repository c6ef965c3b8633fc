// A network module that someone else could have put or changed in its place is refused as a
// missing one is: the window says the installation is incomplete, with the quit button, the
// log says why, nothing is sent and nothing of what was planted runs. Unix modes and owners.
#include "build_config.h"
#include "service/transport/network_loader.h"
#include "support/client_fixture.h"
#include "support/log_capture.h"
#include "support/module_places.h"

#include <QtTest>

using namespace kestal::test;

namespace {

const QString Incomplete =
    "\nUn problème est survenu.\n\nL'application est incomplète : merci de la réinstaller.";

} // namespace

class TestRefusedModule : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }
    void cleanupTestCase() { QFile::remove(plantedMarker()); }

    // The reason goes to the log, which the program writes on its standard error.
    void refusedModule_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("asRootOnly"); // needs to give files away
        const QString own = KESTAL_OWN_MODULE;
        QTest::newRow("a .avx2 sibling in a folder of another group")
            << Place([=](const QString& f) {
                   const QString folder = ownedBy(withMode(f, 0775), ::geteuid(), OtherGroup);
                   return withPlantedSibling(copied(own, folder));
               })
            << "can be written by a group that is not its owner's alone" << true;
        QTest::newRow("a folder above anyone can write") << Place([=](const QString& f) {
            return copied(own, madeFolder(madeFolder(f + "/open", 0777) + "/module", 0700));
        }) << "/open can be written by everyone" << false;
        QTest::newRow("a link to a planted library") << Place([=](const QString& f) {
            const QString link = f + '/' + moduleName();
            return QFile::link(KESTAL_FOREIGN_MODULE, link) ? link : QString();
        }) << "is a link, which is not followed" << false;
    }
    void refusedModule() {
        if (!kestal::build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        QFETCH(Place, place);
        QFETCH(QString, reason);
        QFETCH(bool, asRootOnly);
        if (asRootOnly && ::geteuid() != 0)
            QSKIP("only root can give a folder to another group");
        qputenv("KESTAL_PLANTED_MARKER", QFile::encodeName(plantedMarker()));
        QTemporaryDir folder;
        const QString path = place(folder.path());
        QVERIFY(!path.isEmpty());
        FakeServices services;
        const kestal::network::Functions* const module = kestal::networkModule();
        const LogCapture log;
        kestal::useNetworkModuleFrom(QFile::encodeName(path).toStdString());
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        const bool ended = waitForWorkers();
        kestal::replaceNetworkModule(module, "");
        ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
        QVERIFY(ended);
        QCoreApplication::processEvents();
        QCOMPARE(form.MessageLabel->text(), Incomplete);
        QVERIFY(TForm1::visible(form.imgQuitterButton));
        const QStringList said = log.linesOf("kestal.module");
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith("the network module cannot be used: ") &&
                     said[0].contains(reason),
                 qPrintable(said[0]));
        QVERIFY(!plantedLibraryRan());
        QCOMPARE(services.log(), std::vector<std::string>{});
    }
};

QTEST_MAIN(TestRefusedModule)
#include "test_refused_module.moc"
