// The settings folder is named by the bytes its environment gives, whatever they encode:
// with a home folder whose name is not UTF-8, under a locale that is not UTF-8 either, the
// folder made, the settings written and read, and the icons cached and shown are all in
// that one folder. What is in it is used only when it is the user's own: a settings file,
// an icon or a lock that someone else could have put there or changed is not.
#include "service/callback/icon_cache.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"
#include "support/log_capture.h"
#include "support/png_pictures.h"

#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestal::test;

namespace {

// "café été" with the first "é" in Latin-1 (not UTF-8) and the second in UTF-8.
const std::string FolderName = "caf\xE9 \xC3\xA9t\xC3\xA9";

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Someone else's settings: a proxy of theirs that every request would go through, and a
// customer of theirs.
const QString Planted =
    "[Config]\nproxy=1\nproxyhost=127.0.0.2\nproxyport=9\nID=666\nName=M. Intrus\n";
// A user and a group that nothing on the system is.
constexpr uid_t OtherUser = 54321;
constexpr gid_t OtherGroup = 54321;

bool plant(const QString& path, const QByteArray& bytes, uid_t uid, gid_t gid, mode_t mode) {
    QFile file(path);
    const QByteArray name = QFile::encodeName(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           ::chown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class TestSettingsFolder : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    void bytesOfTheFolderNameAreKept() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        services.eligibilityAnswer = eligibleAnswer(
            {topicLine("FACT", services.callbackUrl("/icons/facture"), "Ma facture", 0)}, "06");
        QTemporaryDir base;
        const std::string baseBytes = QFile::encodeName(base.path()).toStdString();
        const std::string home = baseBytes + "/" + FolderName;
        QCOMPARE(::mkdir(home.c_str(), 0700), 0);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home));
        const std::string folder = home + "/Application Kestal Orvane/";
        {
            TForm1 form;
            form.show();
            QCOMPARE(form.configDirPath(), folder);
            submitLogin(form, "client@exemple.fr", "secret");
            QVERIFY(waitForWorkers());
            QCOMPARE(form.Competences.size(), 1);
            QVERIFY(!form.Competences[0].IconImage->picture().isNull());
        }
        QCOMPARE(entriesOf(baseBytes), std::vector<std::string>{FolderName});
        const std::string settings = contentsOf(folder + "config");
        QVERIFY(settings.find("ID=1234") != std::string::npos);
        struct stat st {};
        QCOMPARE(::stat(folder.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        // The next start reads them back from the same folder.
        TForm1 again;
        QCOMPARE(again.Label2->text(), QString("Bonjour M. Exemple"));
    }

    // A settings file that is not a regular file of the user's that only they may write is
    // not read: the window starts as for a new customer, without the proxy, and says why.
    void settingsFileNotTheUsersIsNotRead_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why");
        QTest::newRow("a link to another file") << "link"
                                                << "it is a link";
        QTest::newRow("another user's") << "other user"
                                        << "it belongs to another user";
        QTest::newRow("writable by everyone") << "everyone"
                                              << "others may write it";
        QTest::newRow("writable by another group") << "other group"
                                                   << "others may write it";
    }
    void settingsFileNotTheUsersIsNotRead() {
        QFETCH(QString, how);
        QFETCH(QString, why);
        if (how != "link" && how != "everyone" && ::geteuid() != 0)
            QSKIP("only root can give a file to another user or group");
        TempConfigDir dir;
        const QString config = dir.configFile();
        dir.writeConfig(Planted);
        if (how == "link") {
            QVERIFY(QFile::rename(config, config + ".elsewhere"));
            QVERIFY(QFile::link(config + ".elsewhere", config));
        } else if (how == "other user") {
            QVERIFY(plant(config, Planted.toUtf8(), OtherUser, OtherGroup, 0644));
        } else if (how == "everyone") {
            QVERIFY(plant(config, Planted.toUtf8(), ::geteuid(), ::getegid(), 0666));
        } else {
            QVERIFY(plant(config, Planted.toUtf8(), ::geteuid(), OtherGroup, 0660));
        }
        const LogCapture log;
        TForm1 form;
        QVERIFY(form.UserID.isEmpty());
        QVERIFY(!form.UseProxy);
        QVERIFY(!form.StartDelayedTimer->isActive());
        QCOMPARE(form.Label2->text(), QString("Bonjour"));
        QCOMPARE(form.IniPropStorage1.ReadString("proxyhost", ""), QString());
        const QStringList said = log.linesOf("kestal.settings");
        QVERIFY2(said.contains(QString("settings file \"%1\" not used: %2").arg(config, why)),
                 qPrintable(said.join('\n')));
    }

    // The folder was open to others before this start made it private: the settings file, the
    // icon and the lock that another user put there meanwhile are not used. The visit goes
    // straight to the services, the icon shown is the service's, and what the program writes
    // replaces what was planted.
    void plantedBeforeTheFolderWasMadePrivate() {
        if (::geteuid() != 0)
            QSKIP("only root can give files to another user");
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        const std::string iconUrl = services.callbackUrl("/icons/facture");
        services.eligibilityAnswer =
            eligibleAnswer({topicLine("FACT", iconUrl, "Ma facture", 0)}, "0612345678");
        const QString folder = services.config().configDir();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString config = services.config().configFile();
        const QString icon = folder + QString::fromStdString(kestal::iconFileName(
                                          kestal::iconName(kestal::iconUrl(iconUrl))));
        const QString lock = folder + ".lock";
        QVERIFY(plant(config, Planted.toUtf8(), OtherUser, OtherGroup, 0644));
        QVERIFY(plant(icon, QByteArray::fromStdString(pngPicture(33, 30)), OtherUser, OtherGroup,
                      0644));
        QVERIFY(plant(lock, {}, OtherUser, OtherGroup, 0666));
        // Held by its planter: a lock of theirs would stop every write of the program's.
        const int held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const LogCapture log;
        {
            TForm1 form;
            form.show();
            QCOMPARE(modeOf(folder), mode_t(0700));
            QVERIFY(form.UserID.isEmpty());
            QVERIFY(!form.UseProxy);
            submitLogin(form, "client@exemple.fr", "secret");
            QVERIFY(waitForWorkers());
            QCOMPARE(form.Competences.size(), 1);
            QCOMPARE(form.Competences[0].IconImage->picture().size(), QSize(33, 30));
        }
        ::close(held);
        QCOMPARE(services.steps().count("icon"), 1); // fetched again, not taken from the cache
        QCOMPARE(ownerOf(icon), ::geteuid());
        QCOMPARE(QFile(icon).size(), qint64(pngIcon().size()));
        QCOMPARE(ownerOf(config), ::geteuid());
        const QString settings = services.config().readConfig();
        QVERIFY2(settings.contains("ID=1234\n") && !settings.contains("proxy"),
                 qPrintable(settings));
        QVERIFY(log.linesOf("kestal.settings")
                    .contains(QString("settings file \"%1\" not used: it belongs to another user")
                                  .arg(config)));
    }
};

QTEST_MAIN(TestSettingsFolder)
#include "test_settings_folder.moc"
