// The real program as a package installs it, started by a user other than root (the tests
// run as root, so a user that nothing else on the system is): it loads its own network module
// and nothing planted beside it, though its process cannot be dumped or inspected, which
// gives its entries in /proc to root.
#include "build_config.h"
#include "support/module_places.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestal::test;

namespace {

constexpr int StartTimeMs = 60000;

QString madeFor(const QString& path, uid_t uid, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chown(name.constData(), uid, uid) == 0 &&
                   ::chmod(name.constData(), mode) == 0
               ? path
               : QString();
}

// The program and its module where `cmake --install` puts them, under `prefix`: root's, open
// to all, like /usr.
bool install(const QString& prefix) {
    const QString bin = madeFolder(prefix + "/bin", 0755);
    const QString modules = madeFolder(madeFolder(prefix + "/lib", 0755) + "/kestal", 0755);
    return !bin.isEmpty() && QFile::copy(KESTAL_EXE, bin + "/kestal") &&
           !withMode(bin + "/kestal", 0755).isEmpty() &&
           !withMode(copied(KESTAL_OWN_MODULE, modules), 0644).isEmpty();
}

// The program's environment for a user whose folders are `home` and `runtime`.
QProcessEnvironment programEnvironment(const QString& home, const QString& runtime,
                                       const QString& marker) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"KESTAL_EXIT_AFTER_FIRST_PAINT", "XDG_ACTIVATION_TOKEN",
                             "DESKTOP_STARTUP_ID", "WAYLAND_DISPLAY", "DISPLAY"})
        environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("KESTAL_PLANTED_MARKER", marker);
    return environment;
}

// Until the program has said whether it could load its network module (or has ended).
bool waitForTheModule(QProcess& program, QByteArray& errors) {
    return QTest::qWaitFor(
        [&] {
            errors += program.readAllStandardError();
            return errors.contains("network module") || program.state() == QProcess::NotRunning;
        },
        StartTimeMs);
}

uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace

class TestProtectedProcess : public QObject {
    Q_OBJECT
private slots:
    void loadsItsModuleAndKeepsItsMemoryPrivate() {
        if (::geteuid() != 0)
            QSKIP("only root can start the program as another user");
        QTemporaryDir root;
        QVERIFY(!withMode(root.path(), 0755).isEmpty());
        const QString prefix = root.filePath("usr");
        QVERIFY(install(prefix));
        // What Qt 6.4 would load instead of the module on a processor with AVX2.
        QVERIFY(!withPlantedSibling(prefix + "/lib/kestal/" + moduleName()).isEmpty());
        const QString home = madeFor(root.filePath("home"), OtherUser, 0700);
        const QString runtime = madeFor(root.filePath("run"), OtherUser, 0700);
        QVERIFY(!home.isEmpty() && !runtime.isEmpty());
        const QString marker = home + "/planted-library-ran";

        QProcess program;
        program.setProcessEnvironment(programEnvironment(home, runtime, marker));
        program.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(OtherGroup) != 0 ||
                ::setuid(OtherUser) != 0)
                ::_exit(125);
        });
        program.start(prefix + "/bin/kestal", {"--verbose"});
        QVERIFY(program.waitForStarted());
        QByteArray errors;
        const bool ended = QTest::qWaitFor(
            [&] {
                errors += program.readAllStandardError();
                return errors.contains("network module") || program.state() == QProcess::NotRunning;
            },
            StartTimeMs);
        const QString proc = QStringLiteral("/proc/%1").arg(program.processId());
        const uid_t procOwner = ownerOf(proc + "/fd");
        QFile status(proc + "/status");
        const QByteArray statusText = status.open(QIODevice::ReadOnly) ? status.readAll() : "";
        QVERIFY2(ended && program.state() == QProcess::Running, errors.constData());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        errors += program.readAllStandardError();
        QVERIFY2(errors.contains("kestal.module: network module loaded"), errors.constData());
        QVERIFY2(!QFile::exists(marker), "the library planted beside the module ran");
        QVERIFY2(statusText.contains(QByteArray("\nUid:\t") + QByteArray::number(OtherUser)),
                 statusText.constData());
        // Not dumpable: the process's own entries in /proc are root's, not its user's.
        QCOMPARE(procOwner, uid_t(0));
    }

    // An installation that someone else could have changed: the program runs, says on its
    // standard error why its module cannot be used, and runs nothing of what was planted.
    void refusesAnInstallationOthersCanChange_data() {
        QTest::addColumn<QString>("folder"); // under the prefix
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder above that anyone can write")
            << "lib" << 0777 << 0 << "/usr/lib can be written by everyone";
        QTest::newRow("the module's folder, with a .avx2 sibling, writable by another group")
            << "lib/kestal" << 0775 << int(OtherGroup)
            << "/usr/lib/kestal can be written by a group that is not its owner's alone";
    }
    void refusesAnInstallationOthersCanChange() {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(QString, reason);
        if (!kestal::build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program");
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another group");
        QTemporaryDir root;
        QVERIFY(!withMode(root.path(), 0755).isEmpty());
        const QString prefix = root.filePath("usr");
        QVERIFY(install(prefix));
        QVERIFY(!withPlantedSibling(prefix + "/lib/kestal/" + moduleName()).isEmpty());
        const QString opened = prefix + '/' + folder;
        QVERIFY(!ownedBy(withMode(opened, mode_t(mode)), 0, gid_t(group)).isEmpty());
        const QString home = madeFor(root.filePath("home"), 0, 0700);
        const QString runtime = madeFor(root.filePath("run"), 0, 0700);
        const QString marker = home + "/planted-library-ran";
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home, runtime, marker));
        program.start(prefix + "/bin/kestal");
        QByteArray errors;
        const bool said = waitForTheModule(program, errors);
        const bool running = program.state() == QProcess::Running;
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        errors += program.readAllStandardError();
        QVERIFY2(said && running, errors.constData());
        const QByteArray expected = "kestal.module: the network module cannot be used: " +
                                    QFile::encodeName(root.path() + reason);
        QVERIFY2(errors.contains(expected), errors.constData());
        QVERIFY2(!QFile::exists(marker), "the library planted beside the module ran");
    }
};

QTEST_GUILESS_MAIN(TestProtectedProcess)
#include "test_protected_process.moc"
