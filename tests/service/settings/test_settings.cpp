// The settings folder, the INI reader and writer, and the endpoint choice.
#include "service/settings/atomic_file.h"
#include "service/settings/config_dir.h"
#include "service/settings/endpoints.h"
#include "service/settings/folder_lock.h"
#include "service/settings/ini_file.h"
#include "service/settings/ini_text.h"

#include <QtTest>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

void writeAll(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Sets or clears an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The user's home folder as the user database has it.
QString homeOfUser() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? QFile::decodeName(user->pw_dir) : QString();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void configDirectory_data() {
        QTest::addColumn<QVariant>("xdg");
        QTest::addColumn<QVariant>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xdg without slash")
            << QVariant("/tmp/cfg") << QVariant("/home/c") << "/tmp/cfg/Application Kestal Orvane/";
        QTest::newRow("xdg with slash")
            << QVariant("/tmp/cfg/") << QVariant() << "/tmp/cfg/Application Kestal Orvane/";
        QTest::newRow("xdg empty uses home") << QVariant("") << QVariant("/Users/client")
                                             << "/Users/client/.config/Application Kestal Orvane/";
        QTest::newRow("home with slash") << QVariant() << QVariant("/Users/client/")
                                         << "/Users/client/.config/Application Kestal Orvane/";
        // A relative folder would depend on where the program was started from: the
        // settings, with the proxy password, would land there.
        const QString database = homeOfUser() + "/.config/Application Kestal Orvane/";
        QTest::newRow("relative xdg ignored") << QVariant("relcfg") << QVariant("/Users/client")
                                              << "/Users/client/.config/Application Kestal Orvane/";
        QTest::newRow("home empty: the user database's") << QVariant() << QVariant("") << database;
        QTest::newRow("home relative: the user database's")
            << QVariant() << QVariant("client") << database;
        QTest::newRow("nothing set: the user database's") << QVariant() << QVariant() << database;
    }
    void configDirectory() {
        QFETCH(QVariant, xdg);
        QFETCH(QVariant, home);
        QFETCH(QString, expected);
        const QByteArray x = xdg.toByteArray(), h = home.toByteArray();
        EnvGuard g1("XDG_CONFIG_HOME", xdg.isValid() ? &x : nullptr);
        EnvGuard g2("HOME", home.isValid() ? &h : nullptr);
        QCOMPARE(QString::fromStdString(kestal::configDirectory()), expected);
    }

    void readingRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("[Config]\nrecette=1\n") << "recette"
                               << "1";
        QTest::newRow("spaces around key and value")
            << QByteArray("[Config]\n  recette  =  1 \n") << "recette"
            << "1";
        QTest::newRow("key case") << QByteArray("[Config]\nRECETTE=1\n") << "recette"
                                  << "1";
        QTest::newRow("section case") << QByteArray("[config]\nID=42\n") << "ID"
                                      << "42";
        QTest::newRow("crlf") << QByteArray("[Config]\r\nID=42\r\nName=M. X\r\n") << "Name"
                              << "M. X";
        QTest::newRow("no final newline") << QByteArray("[Config]\nID=42") << "ID"
                                          << "42";
        QTest::newRow("value with equals") << QByteArray("[Config]\nproxypass=a=b\n") << "proxypass"
                                           << "a=b";
        QTest::newRow("garbage lines skipped")
            << QByteArray("garbage\n[Config]\n???\n=x\nID=7\n; ID=8\n") << "ID"
            << "7";
        QTest::newRow("other section") << QByteArray("[Other]\nID=1\n[Config]\nName=N\n") << "ID"
                                       << "<default>";
        QTest::newRow("no section") << QByteArray("ID=1\n") << "ID"
                                    << "<default>";
        QTest::newRow("missing key") << QByteArray("[Config]\nName=N\n") << "ID"
                                     << "<default>";
        QTest::newRow("empty value") << QByteArray("[Config]\nID=\n") << "ID"
                                     << "";
        QTest::newRow("first of duplicates") << QByteArray("[Config]\nID=1\nID=2\n") << "ID"
                                             << "1";
    }
    void readingRules() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        writeAll(path, file);
        const kestal::IniFile ini(path.toStdString(), "Config");
        QCOMPARE(QString::fromStdString(ini.ReadString(key.toStdString(), "<default>")), expected);
    }

    void missingFileReadsDefault() {
        QTemporaryDir dir;
        const kestal::IniFile ini(dir.filePath("config").toStdString(), "Config");
        QCOMPARE(ini.ReadString("proxyport", "8081"), std::string("8081"));
    }

    void writeBack_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        QTest::newRow("new file") << QByteArray() << "ID"
                                  << "1234"
                                  << "[Config]\nID=1234\n";
        QTest::newRow("replace keeps order and other sections")
            << QByteArray("[Before]\na=1\n[Config]\nrecette = 1\nID=9\nzz=keep\n[After]\nb=2\n")
            << "ID"
            << "1234"
            << "[Before]\na=1\n[Config]\nrecette = 1\nID=1234\nzz=keep\n[After]\nb=2\n";
        QTest::newRow("add to existing section before the next one")
            << QByteArray("[Config]\nproxy=1\n\n[After]\nb=2\n") << "Name"
            << "M. Exemple"
            << "[Config]\nproxy=1\nName=M. Exemple\n\n[After]\nb=2\n";
        QTest::newRow("append missing section") << QByteArray("[Other]\nx=1") << "ID"
                                                << ""
                                                << "[Other]\nx=1\n[Config]\nID=\n";
        QTest::newRow("key spelling kept, crlf normalised")
            << QByteArray("[CONFIG]\r\nid=5\r\n") << "ID"
            << ""
            << "[CONFIG]\nid=\n";
    }
    void writeBack() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        if (!before.isNull())
            writeAll(path, before);
        const kestal::IniFile ini(path.toStdString(), "Config");
        QVERIFY(ini.WriteString(key.toStdString(), value.toStdString()));
        QCOMPARE(readAll(path), after);
        QCOMPARE(QString::fromStdString(ini.ReadString(key.toStdString(), "<none>")), value);
    }

    // The text functions that the store reads and writes the file through, on the same rows.
    void writeBackText_data() { writeBack_data(); }
    void writeBackText() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        const std::string text = kestal::iniTextWithValue(before.toStdString(), "Config",
                                                          key.toStdString(), value.toStdString());
        QCOMPARE(QString::fromStdString(text), after);
        const auto read = kestal::iniValue(text, "Config", key.toStdString());
        QVERIFY(read.has_value());
        QCOMPARE(QString::fromUtf8(read->data(), static_cast<qsizetype>(read->size())), value);
    }

    void writtenFileIsPrivateAndAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        const kestal::IniFile ini(path.toStdString(), "Config");
        QVERIFY(ini.WriteString("ID", "1"));
        QVERIFY(ini.WriteString("Name", "N"));
        struct stat st {};
        QCOMPARE(::stat(path.toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config"});
    }

    void failedWriteChangesNothing() {
        QTemporaryDir dir;
        // The folder cannot exist: a regular file stands where it should be.
        writeAll(dir.filePath("blocker"), "x");
        const QString folder = dir.filePath("blocker/sub/");
        QVERIFY(!kestal::makeDirectories(folder.toStdString()));
        const kestal::IniFile ini((folder + "config").toStdString(), "Config");
        QVERIFY(!ini.WriteString("ID", "1"));
        QCOMPARE(ini.ReadString("ID", ""), std::string());
        QCOMPARE(readAll(dir.filePath("blocker")), QString("x"));
    }

    // A line break or NUL in what is written could add keys of its own (a proxy, say) or cut
    // the line: the write is refused and the file stays byte for byte as it was.
    void lineBreaksAreRefused_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("LF in the value") << QByteArray("Name") << QByteArray("M\nproxy=1");
        QTest::newRow("CR in the value") << QByteArray("Name") << QByteArray("M\rproxy=1");
        QTest::newRow("NUL in the value") << QByteArray("Name") << QByteArray("M\0x", 3);
        QTest::newRow("LF in the key") << QByteArray("proxy=1\nID") << QByteArray("1");
        QTest::newRow("NUL in the key") << QByteArray("I\0D", 3) << QByteArray("1");
    }
    void lineBreaksAreRefused() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        const QByteArray before("[Config]\r\nrecette = 1\nID=9\n");
        writeAll(path, before);
        const kestal::IniFile ini(path.toStdString(), "Config");
        QVERIFY(!ini.WriteString(key.toStdString(), value.toStdString()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config"});
    }

    // The folder holds the proxy password: every folder made for it is private.
    void madeFoldersArePrivate() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("existing"));
        QFile::setPermissions(dir.filePath("existing"), QFileDevice::Permissions(0x7755));
        const QString folder = dir.filePath("existing/.config/Application Kestal Orvane/");
        QVERIFY(kestal::makeDirectories(folder.toStdString()));
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
        };
        QCOMPARE(mode(dir.filePath("existing")), 0755u); // not ours to change
        QCOMPARE(mode(dir.filePath("existing/.config")), 0700u);
        QCOMPARE(mode(folder), 0700u);
        QVERIFY(kestal::makeDirectories(folder.toStdString())); // already there
    }

    // What an interrupted write left goes at the next start; nothing else in the folder.
    void leftoverTemporaryFilesGo() {
        QTemporaryDir dir;
        const QStringList leftovers{"config.kestal-tmp.AbC123",
                                    "0123456789abcdef0123456789abcdef.png.kestal-tmp.x9Y8z7"};
        const QStringList kept{"config", "config.kestal-tmp.12345", "config.XYZ123",
                               "notes.kestal-tmp.ABCDEF.txt", "0123456789abcdef.png"};
        for (const QString& name : leftovers + kept)
            writeAll(dir.filePath(name), "x");
        QVERIFY(QDir(dir.path()).mkdir("folder.kestal-tmp.ABCDEF"));
        kestal::removeLeftoverTemporaryFiles(dir.path().toStdString() + "/");
        QStringList expected = kept;
        expected << "folder.kestal-tmp.ABCDEF";
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 expected);
    }

    // A settings folder that was there already, readable by others, is made the user's
    // alone: it holds the proxy password. Its parents are not ours to change.
    void existingFolderMadePrivate() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Application Kestal Orvane");
        QVERIFY(QDir(dir.path()).mkdir("Application Kestal Orvane"));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(kestal::makeDirectories(folder.toStdString() + "/"));
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(dir.path()), 0755u);
    }

    // Two copies of the program writing at once lose none of each other's keys: each
    // read, change and write of the file is one step under the folder's lock.
    void concurrentWritersLoseNothing() {
        QTemporaryDir dir;
        const kestal::IniFile ini(dir.filePath("config").toStdString(), "Config");
        constexpr int KeysEach = 40;
        auto writer = [&ini](char copy) {
            for (int i = 0; i < KeysEach; ++i)
                ini.WriteString(std::string(1, copy) + std::to_string(i), "v");
        };
        std::thread first(writer, 'a');
        std::thread second(writer, 'b');
        first.join();
        second.join();
        for (const char copy : {'a', 'b'})
            for (int i = 0; i < KeysEach; ++i)
                QCOMPARE(ini.ReadString(std::string(1, copy) + std::to_string(i), "lost"),
                         std::string("v"));
    }

    // While another copy holds the folder's lock it may be writing a temporary file: only
    // those old enough to be leftovers go.
    void temporaryFilesOfAWritingCopyStay() {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("config.kestal-tmp.AbC123");
        const QString old = dir.filePath("config.kestal-tmp.XyZ789");
        writeAll(fresh, "x");
        writeAll(old, "x");
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        QVERIFY(oldFile.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60),
                                    QFileDevice::FileModificationTime));
        oldFile.close();
        {
            const kestal::FolderLock otherCopy(dir.path().toStdString(), std::chrono::seconds(1));
            QVERIFY(otherCopy.locked());
            kestal::removeLeftoverTemporaryFiles(dir.path().toStdString() + "/");
            QVERIFY(QFile::exists(fresh));
            QVERIFY(!QFile::exists(old));
        }
        kestal::removeLeftoverTemporaryFiles(dir.path().toStdString() + "/");
        QVERIFY(!QFile::exists(fresh));
    }

    // Someone else's folder in the settings folder's place may hold settings of their own (a
    // proxy, say): it is not used, and the caller keeps nothing there.
    void folderOfAnotherUserIsNotUsed() {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir dir;
        const QString folder = dir.filePath("Application Kestal Orvane");
        QVERIFY(QDir(dir.path()).mkdir("Application Kestal Orvane"));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 54321, 54321), 0);
        QVERIFY(!kestal::makeDirectories(folder.toStdString() + "/"));
    }

    // A settings file whose existence cannot be told (here a loop of links) is never
    // replaced by a file of one key.
    void fileThatCannotBeToldIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        QVERIFY(QFile::link(path, path));
        const kestal::IniFile ini(path.toStdString(), "Config");
        QVERIFY(!ini.WriteString("ID", "1"));
        QCOMPARE(QFileInfo(path).symLinkTarget(), path);
    }

    // The folder's lock is an flock on a file of its own opened for writing, which network
    // file systems lock too (they refuse a lock on a folder): another copy holding it keeps
    // a writer out.
    void lockIsALockFileOpenForWriting() {
        QTemporaryDir dir;
        const QString lockFile = dir.filePath(kestal::FolderLock::LockFileName);
        {
            const kestal::FolderLock first(dir.path().toStdString(), std::chrono::seconds(1));
            QVERIFY(first.locked());
        }
        QCOMPARE(modeOf(lockFile), 0600u);
        const int otherCopy = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(otherCopy >= 0);
        QCOMPARE(::flock(otherCopy, LOCK_EX | LOCK_NB), 0);
        const kestal::FolderLock second(dir.path().toStdString(), std::chrono::milliseconds(50));
        QVERIFY(!second.locked());
        QVERIFY(second.busy());
        ::close(otherCopy);
        const kestal::FolderLock third(dir.path().toStdString(), std::chrono::milliseconds(50));
        QVERIFY(third.locked());
    }

    // Without a settings folder there is nothing to read, and nothing is written anywhere.
    void noFolderNoFile() {
        const kestal::IniFile ini("", "Config");
        QCOMPARE(ini.ReadString("ID", "d"), std::string("d"));
        QVERIFY(!ini.WriteString("ID", "1"));
    }

    void fileThatIsNotAFileIsLeftAlone() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("config"));
        const kestal::IniFile ini(dir.filePath("config").toStdString(), "Config");
        QCOMPARE(ini.ReadString("ID", "d"), std::string("d"));
        QVERIFY(!ini.WriteString("ID", "1"));
        QVERIFY(QFileInfo(dir.filePath("config")).isDir());
    }

    void endpoints_data() {
        QTest::addColumn<bool>("recette");
        QTest::addColumn<QByteArray>("callbackOverride");
        QTest::addColumn<QString>("callbackUrl");
        QTest::newRow("production, as built") << false << QByteArray() << "";
        QTest::newRow("staging, as built") << true << QByteArray() << "";
        QTest::newRow("override") << false << QByteArray("http://127.0.0.1:9/button")
                                  << "http://127.0.0.1:9/button";
    }
    void endpoints() {
        QFETCH(bool, recette);
        QFETCH(QByteArray, callbackOverride);
        QFETCH(QString, callbackUrl);
        EnvGuard g1("KESTAL_CALLBACK_URL",
                    callbackOverride.isEmpty() ? nullptr : &callbackOverride);
        EnvGuard g2("KESTAL_ACCOUNT_URL", nullptr);
        EnvGuard g3("KESTAL_VERSION_URL", nullptr);
        const kestal::Endpoints e = kestal::endpointsFor(recette);
        // Without overrides every URL has the fixed scheme, port and path of its service.
        QVERIFY(QString::fromStdString(e.AccountServiceURL).startsWith("https://"));
        QVERIFY(QString::fromStdString(e.AccountServiceURL)
                    .endsWith("/webapp/wcs/stores/controller/json/api/request"));
        QVERIFY(QString::fromStdString(e.VersionServiceURL).endsWith(":81/CheckDesktopVersion"));
        if (callbackUrl.isEmpty())
            QVERIFY(QString::fromStdString(e.CallbackServiceURL).endsWith(":81/button"));
        else
            QCOMPARE(QString::fromStdString(e.CallbackServiceURL), callbackUrl);
    }
    // The account service is spoken to only over https, the scheme in either letter case.
    void insecureAccountService_data() {
        QTest::addColumn<QByteArray>("accountOverride");
        QTest::addColumn<bool>("insecure");
        QTest::newRow("as built") << QByteArray() << false;
        QTest::newRow("https") << QByteArray("https://127.0.0.1:9/api") << false;
        QTest::newRow("https in capitals") << QByteArray("HTTPS://127.0.0.1:9/api") << false;
        QTest::newRow("https in mixed case") << QByteArray("hTtPs://127.0.0.1:9/api") << false;
        QTest::newRow("http") << QByteArray("http://127.0.0.1:9/api") << true;
        QTest::newRow("one slash") << QByteArray("https:/127.0.0.1:9/api") << true;
        QTest::newRow("scheme only, cut short") << QByteArray("https:") << true;
        QTest::newRow("a blank before the scheme") << QByteArray(" https://127.0.0.1/api") << true;
    }
    void insecureAccountService() {
        QFETCH(QByteArray, accountOverride);
        QFETCH(bool, insecure);
        EnvGuard guard("KESTAL_ACCOUNT_URL",
                       accountOverride.isEmpty() ? nullptr : &accountOverride);
        const std::optional<std::string> url = kestal::insecureAccountServiceURL();
        QCOMPARE(url.has_value(), insecure);
        if (insecure)
            QCOMPARE(QByteArray::fromStdString(*url), accountOverride);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
