// What a system gets from the package: a valid desktop entry and software centre
// description, the program, its icon at every size of the icon theme and its manual page,
// with library dependencies read from the program itself.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString AppId = "fr.orvane.Kestal";

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QStringList expectedFiles() {
    // The program loads its network libraries from a module of its own, after its first frame.
    QStringList files = {"/usr/bin/kestal", "/usr/lib/kestal/libkestal_network.so",
                         "/usr/share/applications/" + AppId + ".desktop",
                         "/usr/share/metainfo/" + AppId + ".metainfo.xml",
                         "/usr/share/man/man1/kestal.1.gz"};
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        files << QString("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    return files;
}

} // namespace

class TestPackaging : public QObject {
    Q_OBJECT
private:
    QTemporaryDir scratch_;
    QString deb_;
    QStringList files_;

    QString field(const QString& name) {
        return run("dpkg-deb", {"--field", deb_, name}).output.trimmed();
    }

private slots:
    // The package is made once, from this build tree, in a folder of its own.
    void initTestCase() {
        QVERIFY(scratch_.isValid());
        const Run cpack = run(KESTAL_CPACK, {"--config", KESTAL_BUILD_DIR "/CPackConfig.cmake",
                                             "-G", "DEB", "-B", scratch_.path()});
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
        deb_ = scratch_.filePath(
            QString("kestal_%1_%2.deb")
                .arg(KESTAL_VERSION, run("dpkg", {"--print-architecture"}).output.trimmed()));
        QVERIFY2(QFile::exists(deb_), qPrintable(cpack.output));
        const Run contents = run("dpkg-deb", {"--contents", deb_});
        QCOMPARE(contents.exitCode, 0);
        for (const QString& line : contents.output.split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith('d'))
                files_ << line.section(' ', -1).mid(1);
    }

    void desktopEntryIsValid() {
        const Run check =
            run("desktop-file-validate", {KESTAL_SOURCE_DIR "/packaging/" + AppId + ".desktop"});
        QVERIFY2(check.exitCode == 0 && check.output.isEmpty(), qPrintable(check.output));
    }

    void metainfoIsValid() {
        const Run check =
            run("appstreamcli",
                {"validate", "--no-net", KESTAL_BUILD_DIR "/packaging/" + AppId + ".metainfo.xml"});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    void packageHoldsFile_data() {
        QTest::addColumn<QString>("path");
        for (const QString& path : expectedFiles())
            QTest::newRow(qPrintable(path)) << path;
    }
    void packageHoldsFile() {
        QFETCH(QString, path);
        QVERIFY2(files_.contains(path), qPrintable(files_.join('\n')));
    }

    // No test program, stand-in service or header comes along.
    void packageHoldsNothingElse() {
        const QStringList expected = expectedFiles();
        QCOMPARE(QSet<QString>(files_.begin(), files_.end()),
                 QSet<QString>(expected.begin(), expected.end()));
    }

    void dependsOnTheLibrariesItLinks_data() {
        QTest::addColumn<QString>("package");
        for (const char* package : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libcurl4",
                                    "libssl3", "libstdc++6", "libc6"})
            QTest::newRow(package) << QString(package);
    }
    void dependsOnTheLibrariesItLinks() {
        QFETCH(QString, package);
        const QStringList depends = field("Depends").split(", ");
        bool found = false;
        for (const QString& dependency : depends)
            found = found || dependency.section(' ', 0, 0) == package;
        QVERIFY2(found, qPrintable(depends.join(", ")));
    }
    // Qt Network and the libraries it loads would cost every start; nothing needs it.
    void dependsOnNoQtNetwork() {
        const QStringList depends = field("Depends").split(", ");
        for (const QString& dependency : depends)
            QVERIFY2(!dependency.contains("libqt6network"), qPrintable(depends.join(", ")));
    }

    // Unpacked where the package would put it, the program finds its network module beside
    // it through its own run path, not through the build tree. It runs as a user of its own,
    // so that a copy of the user's running meanwhile does not take its place.
    void installedProgramFindsItsModule() {
        const QString root = scratch_.filePath("root");
        QCOMPARE(run("dpkg-deb", {"-x", deb_, root}).exitCode, 0);
        QVERIFY(QDir().mkdir(scratch_.filePath("runtime"),
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KESTAL_EXIT_AFTER_FIRST_PAINT", "1");
        environment.insert("XDG_CONFIG_HOME", scratch_.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", scratch_.filePath("runtime"));
        environment.remove("LD_LIBRARY_PATH");
        program.setProcessEnvironment(environment);
        program.start(root + "/usr/bin/kestal", {});
        QVERIFY(program.waitForFinished(60000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().startsWith("first-paint-monotonic-ns "));
        QVERIFY2(!errors.contains("network module"), qPrintable(errors));
    }

    void identity() {
        QCOMPARE(field("Package"), QString("kestal"));
        QCOMPARE(field("Version"), QString(KESTAL_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestPackaging)
#include "test_packaging.moc"
