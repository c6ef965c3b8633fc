// What a system gets from the package: a valid desktop entry and software centre
// description, the program, its icon at every size of the icon theme, its manual page, its
// licence and changelog, with library dependencies read from the program itself; and a
// package that Debian's own checker, lintian, finds nothing to fix in.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

const QString AppId = "fr.orvane.Kestal";

struct Run {
    int exitCode = -1;
    QString output;
};

// `inChild` runs in the child process before the program starts.
Run run(const QString& program, const QStringList& arguments,
        const std::function<void()>& inChild = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QStringList expectedFiles() {
    QStringList files = {
        "/usr/bin/kestal",
        "/usr/share/applications/" + AppId + ".desktop",
        "/usr/share/metainfo/" + AppId + ".metainfo.xml",
        "/usr/share/man/man1/kestal.1.gz",
        // Where Debian looks for the licence and the changes of a native package: made from
        // LICENSE and CHANGELOG.md by the build.
        "/usr/share/doc/kestal/copyright",
        "/usr/share/doc/kestal/changelog.gz",
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        files << QString("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    // The program loads its network libraries from a module of its own, after its first
    // frame, unless the build links them in.
    // With it, what lintian says of the module and is no fault, with the reasons.
    if (KESTAL_NETWORK_MODULE_LOADED)
        files << "/usr/lib/kestal/libkestal_network.so"
              << "/usr/share/lintian/overrides/kestal";
    return files;
}

// What the terms of a licence say, whatever their line breaks: their words in order.
QStringList words(const QString& text) {
    return text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

struct Entry {
    QString mode, owner;
};

} // namespace

class TestPackaging : public QObject {
    Q_OBJECT
private:
    QTemporaryDir scratch_;
    QString deb_;
    QStringList files_;
    QHash<QString, Entry> entries_; // files and folders, by path
    QString root_;                  // where the package is unpacked

    QString field(const QString& name) {
        return run("dpkg-deb", {"--field", deb_, name}).output.trimmed();
    }

    QStringList depends() { return field("Depends").split(", "); }

    QString unpacked(const QString& path) {
        QFile file(root_ + path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs the unpacked program at `root` for a remembered customer with its log on, from
    // the folder `workingFolder` and with `libraryPath` as LD_LIBRARY_PATH (none when empty),
    // until the log has a line of the network module: once loaded, or when a request
    // finds it missing (the delayed start's update check, 1.5 s in). Returns standard error.
    QString moduleLogOf(const QString& root, const QString& workingFolder,
                        const QString& libraryPath) {
        QTemporaryDir home;
        const QString settings = home.filePath("config/Application Kestal Orvane");
        QDir().mkpath(settings);
        QFile config(settings + "/config");
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("[Config]\nID=1234\nName=M. Paquet\n") < 0)
            return "cannot write the settings";
        config.close();
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        // Nothing leaves this machine: every service is a closed port of it.
        for (const char* service :
             {"KESTAL_ACCOUNT_URL", "KESTAL_CALLBACK_URL", "KESTAL_VERSION_URL"})
            environment.insert(service, "https://127.0.0.1:1/");
        environment.remove("LD_LIBRARY_PATH");
        if (!libraryPath.isEmpty())
            environment.insert("LD_LIBRARY_PATH", libraryPath);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder);
        program.setReadChannel(QProcess::StandardError);
        program.start(root + "/usr/bin/kestal", {"--verbose"});
        if (!program.waitForStarted())
            return "the program did not start";
        QString errors;
        QDeadlineTimer deadline(60000);
        while (!errors.contains("kestal.module") && !deadline.hasExpired() &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(int(deadline.remainingTime()));
            errors += QString::fromUtf8(program.readAllStandardError());
        }
        program.kill();
        program.waitForFinished();
        return errors + QString::fromUtf8(program.readAllStandardError());
    }

private slots:
    // The package is made once, from this build tree, in a folder of its own, under the
    // strictest umask a builder may have: the modes it holds must be its own, not the umask's.
    void initTestCase() {
        QVERIFY(scratch_.isValid());
        const Run cpack = run(
            KESTAL_CPACK,
            {"--config", KESTAL_BUILD_DIR "/CPackConfig.cmake", "-G", "DEB", "-B", scratch_.path()},
            [] { ::umask(077); });
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
        deb_ = scratch_.filePath(
            QString("kestal_%1_%2.deb")
                .arg(KESTAL_VERSION, run("dpkg", {"--print-architecture"}).output.trimmed()));
        QVERIFY2(QFile::exists(deb_), qPrintable(cpack.output));
        const Run contents = run("dpkg-deb", {"--contents", deb_});
        QCOMPARE(contents.exitCode, 0);
        for (const QString& line : contents.output.split('\n', Qt::SkipEmptyParts)) {
            // "drwxr-xr-x root/root 0 2026-12-16 13:02 ./usr/share/"
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            QVERIFY2(parts.size() == 6, qPrintable(line));
            QString path = parts[5].mid(1);
            if (path.size() > 1 && path.endsWith('/'))
                path.chop(1);
            entries_.insert(path, {parts[0], parts[1]});
            if (!line.startsWith('d'))
                files_ << path;
        }
        root_ = scratch_.filePath("root");
        QCOMPARE(run("dpkg-deb", {"-x", deb_, root_}).exitCode, 0);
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
        const QStringList depends = this->depends();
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

    // What dpkg-shlibdeps reads from the binaries and what the build states are one list:
    // a package named twice would hold two versions, one of them idle.
    void dependsOnEachPackageOnce() {
        const QStringList depends = this->depends();
        QSet<QString> seen;
        for (const QString& dependency : depends) {
            const QString package = dependency.section(' ', 0, 0);
            QVERIFY2(!seen.contains(package), qPrintable(depends.join(", ")));
            seen.insert(package);
        }
    }

    // The transport sets CURLOPT_QUICK_EXIT, which libcurl has from 7.87.0 on; no symbol
    // tells dpkg-shlibdeps so.
    void libcurlHasEveryOptionTheTransportSets() {
        const QStringList depends = this->depends();
        const QStringList libcurl = depends.filter(QRegularExpression("^libcurl4 "));
        QVERIFY2(libcurl.size() == 1, qPrintable(depends.join(", ")));
        const QRegularExpressionMatch version =
            QRegularExpression("^libcurl4 \\(>= ([^)]+)\\)$").match(libcurl[0]);
        QVERIFY2(version.hasMatch(), qPrintable(libcurl[0]));
        QVERIFY2(
            run("dpkg", {"--compare-versions", version.captured(1), "ge", "7.87.0"}).exitCode == 0,
            qPrintable(libcurl[0]));
    }

    // Nothing needs to run at installation: the network module is opened by its whole path,
    // so no ldconfig.
    void hasNoMaintainerScripts() {
        const QString control = scratch_.filePath("control");
        QCOMPARE(run("dpkg-deb", {"--control", deb_, control}).exitCode, 0);
        QCOMPARE(QDir(control).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"control", "md5sums"}));
    }

    void entryHasItsMode_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        for (auto entry = entries_.cbegin(); entry != entries_.cend(); ++entry) {
            const QString mode = entry->mode.startsWith('d')        ? "drwxr-xr-x"
                                 : entry.key() == "/usr/bin/kestal" ? "-rwxr-xr-x"
                                                                    : "-rw-r--r--";
            QTest::newRow(qPrintable(entry.key())) << entry.key() << mode;
        }
    }
    void entryHasItsMode() {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        QCOMPARE(entries_.value(path).mode, mode);
        QCOMPARE(entries_.value(path).owner, QString("root/root"));
    }

    // The copyright file says what LICENSE says, in Debian's machine-readable format.
    void copyrightFileIsTheLicence() {
        const QString copyright = unpacked("/usr/share/doc/kestal/copyright");
        QVERIFY(copyright.startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        QFile licenceFile(KESTAL_SOURCE_DIR "/LICENSE");
        QVERIFY(licenceFile.open(QIODevice::ReadOnly));
        const QString licence = QString::fromUtf8(licenceFile.readAll());
        const QRegularExpressionMatch notice =
            QRegularExpression("^Copyright \\(c\\) (.+)$", QRegularExpression::MultilineOption)
                .match(licence);
        QVERIFY(notice.hasMatch());
        QVERIFY2(copyright.contains("\nCopyright: " + notice.captured(1) + "\n"),
                 qPrintable(copyright));
        const QString licenceField = "\nLicense: Expat\n";
        QVERIFY2(copyright.contains(licenceField), qPrintable(copyright));
        QStringList terms =
            words(copyright.mid(copyright.indexOf(licenceField) + licenceField.size()));
        terms.removeAll("."); // the blank lines between paragraphs
        QCOMPARE(terms, words(licence.mid(notice.capturedEnd())));
    }

    // A native package's changelog, newest entry first: this version.
    void changelogStartsWithThisVersion() {
        const Run changelog =
            run("gzip", {"--decompress", "--stdout", root_ + "/usr/share/doc/kestal/changelog.gz"});
        QCOMPARE(changelog.exitCode, 0);
        QVERIFY2(changelog.output.startsWith(QString("kestal (%1) ").arg(KESTAL_VERSION)),
                 qPrintable(changelog.output));
    }

    // Debian's own checker: no error and no warning. Its informational tags are left to
    // whoever reads its full report (lintian --info --display-info).
    void lintianFindsNothingToFix() {
        const Run lintian = run("lintian", {"--fail-on", "error,warning", deb_});
        const QStringList reported =
            lintian.output.split('\n').filter(QRegularExpression("^[EW]: "));
        QVERIFY2(lintian.exitCode == 0 && reported.isEmpty(), qPrintable(lintian.output));
    }

    // Unpacked where the package would put it, the program finds its network module beside
    // it through its own run path, not through the build tree. It runs with a runtime folder
    // of its own, so that a copy of the user's running meanwhile does not take its place.
    void installedProgramFindsItsModule() {
        const QString errors = moduleLogOf(root_, scratch_.path(), QString());
        QVERIFY2(errors.contains("kestal.module: network module loaded"), qPrintable(errors));
    }

    // Without its module, the program loads none of another place: not one in the folder it
    // was started from, not one on LD_LIBRARY_PATH. It says why it cannot send anything.
    void withoutItsModuleLoadsNoOther() {
        if (!KESTAL_NETWORK_MODULE_LOADED)
            QSKIP("this build links the network code into the program");
        const QString root = scratch_.filePath("root-without-module");
        QCOMPARE(run("dpkg-deb", {"-x", deb_, root}).exitCode, 0);
        QVERIFY(QFile::remove(root + "/usr/lib/kestal/libkestal_network.so"));
        const QString planted = scratch_.filePath("planted");
        QVERIFY(QDir().mkpath(planted));
        QVERIFY(QFile::copy(KESTAL_FOREIGN_MODULE, planted + "/libkestal_network.so"));
        const QString errors = moduleLogOf(root, planted, planted);
        QVERIFY2(errors.contains("kestal.module: the network module cannot be used"),
                 qPrintable(errors));
        QVERIFY2(!errors.contains("foreign network module loaded"), qPrintable(errors));
    }

    void identity() {
        QCOMPARE(field("Package"), QString("kestal"));
        QCOMPARE(field("Version"), QString(KESTAL_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestPackaging)
#include "test_packaging.moc"
