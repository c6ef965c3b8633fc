// The settings folder and file on Windows: the folder's access list made the user's own (the
// system and the administrators aside), a folder of another owner not used, a second write
// replacing the file in one step (a plain rename does not replace a file there), the bytes
// written as given, the folder's lock a LockFileEx another copy can hold, and a user folder
// named outside ASCII and outside the code page.
#include "service/settings/atomic_file.h"
#include "service/settings/config_dir.h"
#include "service/settings/folder_lock.h"
#include "service/settings/ini_file.h"
#include "service/settings/ini_text.h"
#include "support/access_list_win.h"
#include "support/log_capture.h"
#include "support/temp_config_dir.h"

#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <windows.h>

using namespace kestal::test;

namespace {

const QStringList Trusted{win::currentUser(), win::System, win::Administrators};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Only the user, the system and the administrators, and the user among them. (The list is
// also protected from what the folder above hands down where the system keeps lists of
// files: Wine reads them from Unix modes, which know no such thing.)
bool privateToUser(const win::AccessList& list) {
    const QStringList who = list.admitted();
    return list.read && who.contains(win::currentUser()) &&
           std::all_of(who.begin(), who.end(),
                       [](const QString& account) { return Trusted.contains(account); });
}

// The wide environment, as the program reads it.
void setSettingsBase(const QString& folder) {
    _wputenv_s(QString::fromLatin1(SettingsBaseVariable).toStdWString().c_str(),
               folder.toStdWString().c_str());
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

class TestSettingsWin : public QObject {
    Q_OBJECT
private slots:
    // The folder holds the proxy password: made for the settings, it and every folder made
    // above it admit the user, the system and the administrators alone, and the file written
    // there inherits that.
    void madeFoldersArePrivate() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("existing"));
        QVERIFY(win::setAccessList(dir.filePath("existing"),
                                   "D:P(A;OICI;FA;;;" + win::currentUser() + ")(A;OICI;FR;;;WD)"));
        const QString folder = dir.filePath("existing/Local/Application Kestal Orvane/");
        QVERIFY(kestal::makeDirectories(utf8(folder)));
        // Not ours to change.
        QVERIFY(win::accessListOf(dir.filePath("existing")).admitted().contains(win::Everyone));
        QVERIFY(privateToUser(win::accessListOf(dir.filePath("existing/Local"))));
        QVERIFY(privateToUser(win::accessListOf(folder)));
        const kestal::IniFile ini(utf8(folder + "config"), "Config");
        QVERIFY(ini.WriteString("ID", "1"));
        const win::AccessList file = win::accessListOf(folder + "config");
        QVERIFY(file.read);
        for (const QString& account : file.admitted())
            QVERIFY2(Trusted.contains(account), qPrintable(account));
        QVERIFY(kestal::makeDirectories(utf8(folder))); // already there
    }

    // A settings folder of the user's that others may enter, or write into, is made the
    // user's alone before anything is kept there; its parent is not ours to change.
    void existingFolderOpenToOthersIsMadePrivate_data() {
        QTest::addColumn<QString>("others");
        QTest::newRow("everyone may write") << "(A;OICI;FA;;;WD)";
        QTest::newRow("the users may write") << "(A;OICI;FRFW;;;BU)";
        QTest::newRow("the authenticated users may change") << "(A;OICI;0x1301bf;;;AU)";
        QTest::newRow("everyone may read") << "(A;OICI;FR;;;WD)";
    }
    void existingFolderOpenToOthersIsMadePrivate() {
        QFETCH(QString, others);
        QTemporaryDir dir;
        const QString folder = dir.filePath("Application Kestal Orvane");
        QVERIFY(QDir(dir.path()).mkdir("Application Kestal Orvane"));
        if (QString kept; !win::setWritersExactly(
                folder, "D:P(A;OICI;FA;;;" + win::currentUser() + ")" + others, kept))
            QSKIP(qPrintable(kept));
        QVERIFY(!privateToUser(win::accessListOf(folder)));
        const QStringList parentBefore = win::accessListOf(dir.path()).admitted();
        if (QString why; !win::rightsCanBeTakenAway(why))
            QSKIP(qPrintable(why));
        const LogCapture log;
        QVERIFY(kestal::makeDirectories(utf8(folder) + "/"));
        QCOMPARE(win::accessListOf(dir.path()).admitted(), parentBefore);
        QVERIFY(privateToUser(win::accessListOf(folder)));
        QVERIFY(!win::accessListOf(folder).writableBy(win::Everyone));
        QCOMPARE(log.linesOf("kestal.settings"),
                 QStringList{"settings folder made private to its owner"});
    }

    // Someone else's folder in the settings folder's place may hold settings of their own (a
    // proxy, say): it is not used.
    void folderOfAnotherOwnerIsNotUsed_data() {
        QTest::addColumn<QString>("owner");
        QTest::newRow("another user") << win::Stranger;
        QTest::newRow("the administrators") << win::Administrators;
    }
    void folderOfAnotherOwnerIsNotUsed() {
        QFETCH(QString, owner);
        QTemporaryDir dir;
        const QString folder = dir.filePath("Application Kestal Orvane");
        QVERIFY(QDir(dir.path()).mkdir("Application Kestal Orvane"));
        if (QString kept; !win::setOwnerExactly(folder, owner, kept))
            QSKIP(qPrintable(kept));
        QVERIFY(!kestal::makeDirectories(utf8(folder) + "/"));
    }

    // A second write replaces the file whole, in one step: a plain rename does not replace an
    // existing file on Windows, and the name would not be saved.
    void secondWriteReplacesTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        const kestal::IniFile ini(utf8(path), "Config");
        QVERIFY(ini.WriteString("ID", "1234"));
        QVERIFY(ini.WriteString("Name", "M. Exemple"));
        QVERIFY(ini.WriteString("ID", ""));
        QCOMPARE(readAll(path), QByteArray("[Config]\nID=\nName=M. Exemple\n"));
        QCOMPARE(ini.ReadString("ID", "<none>"), std::string());
        QCOMPARE(ini.ReadString("Name", "<none>"), std::string("M. Exemple"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config"});
    }

    // The file is written as the rules make it, byte for byte: no line end turned into
    // another on the way, whatever the file held.
    void bytesAreWrittenAsGiven_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("LF") << QByteArray("[Config]\nrecette = 1\nID=9\n");
        QTest::newRow("CRLF") << QByteArray("[Config]\r\nrecette = 1\r\nID=9\r\n");
        QTest::newRow("other section, UTF-8")
            << QByteArray("[Autre]\ncl\xC3\xA9=\xC3\xA9t\xC3\xA9\n[Config]\nID=9");
    }
    void bytesAreWrittenAsGiven() {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath("config");
        writeAll(path, before);
        const kestal::IniFile ini(utf8(path), "Config");
        const std::string name = "M. Lef\xC3\xA8vre";
        QVERIFY(ini.WriteString("Name", name));
        QCOMPARE(readAll(path), QByteArray::fromStdString(kestal::iniTextWithValue(
                                    before.toStdString(), "Config", "Name", name)));
        QCOMPARE(ini.ReadString("Name", ""), name);
    }

    // Two copies of the program writing at once lose none of each other's keys.
    void concurrentWritersLoseNothing() {
        QTemporaryDir dir;
        const kestal::IniFile ini(utf8(dir.filePath("config")), "Config");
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

    // The folder's lock is a LockFileEx on a file of its own: another copy holding it keeps a
    // writer out, and the file left behind once nobody holds it stops no one.
    void lockIsALockFileAnotherCopyCanHold() {
        QTemporaryDir dir;
        const QString lockFile = dir.filePath(kestal::FolderLock::LockFileName);
        {
            const kestal::FolderLock first(utf8(dir.path()), std::chrono::seconds(1));
            QVERIFY(first.locked());
        }
        QVERIFY(QFileInfo::exists(lockFile));
        HANDLE otherCopy = ::CreateFileW(QDir::toNativeSeparators(lockFile).toStdWString().c_str(),
                                         GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(otherCopy != INVALID_HANDLE_VALUE);
        OVERLAPPED whole{};
        QVERIFY(::LockFileEx(otherCopy, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                             0, &whole));
        {
            const kestal::FolderLock second(utf8(dir.path()), std::chrono::milliseconds(50));
            QVERIFY(!second.locked());
            QVERIFY(second.busy());
        }
        ::CloseHandle(otherCopy);
        const kestal::FolderLock third(utf8(dir.path()), std::chrono::milliseconds(50));
        QVERIFY(third.locked());
    }

    // What an interrupted write left goes at the next start, once nobody writes.
    void leftoverTemporaryFilesGo() {
        QTemporaryDir dir;
        const QStringList leftovers{"config.kestal-tmp.AbC123",
                                    "0123456789abcdef0123456789abcdef.png.kestal-tmp.x9Y8z7"};
        const QStringList kept{"config", "config.kestal-tmp.12345", "0123456789abcdef.png"};
        for (const QString& name : leftovers + kept)
            writeAll(dir.filePath(name), "x");
        kestal::removeLeftoverTemporaryFiles(utf8(dir.path()) + "/");
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    }

    // A user whose folder is named outside ASCII, and outside the code page (Greek and
    // Japanese under Western code page 1252): the settings folder is found, made, written and
    // read back under that very name.
    void userFolderNamedOutsideAscii() {
        const TempConfigDir guard; // gives the variable back afterwards
        QTemporaryDir profile;
        const QString name =
            QString::fromUtf8("Zo\xC3\xA9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
                              "\xE6\x9D\xB1\xE4\xBA\xAC");
        QVERIFY(QDir(profile.path()).mkdir(name));
        const QString base = profile.filePath(name);
        setSettingsBase(QDir::toNativeSeparators(base));
        const std::string folder = kestal::configDirectory();
        QCOMPARE(QString::fromStdString(folder), base + "/Application Kestal Orvane/");
        QVERIFY(kestal::makeDirectories(folder));
        const kestal::IniFile ini(folder + "config", "Config");
        QVERIFY(ini.WriteString("Name", "M. Lef\xC3\xA8vre"));
        QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"Application Kestal Orvane"});
        QCOMPARE(readAll(base + "/Application Kestal Orvane/config"),
                 QByteArray("[Config]\nName=M. Lef\xC3\xA8vre\n"));
        QCOMPARE(
            kestal::IniFile(kestal::configDirectory() + "config", "Config").ReadString("Name", ""),
            std::string("M. Lef\xC3\xA8vre"));
        QCOMPARE(QDir(profile.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // A relative folder in the variable would put the settings wherever the program was
    // started from: the known folder serves instead.
    void relativeSettingsBaseIsNotUsed() {
        const TempConfigDir guard;
        setSettingsBase("relative\\cfg");
        const QString folder = QString::fromStdString(kestal::configDirectory());
        QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(folder));
        QVERIFY(!folder.contains("relative"));
        QVERIFY(folder.endsWith("/Application Kestal Orvane/"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsWin)
#include "test_settings_win.moc"
