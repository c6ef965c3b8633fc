// A log-out where the settings file cannot be replaced by a new one: a full disk, a folder
// the user may not write in, a read-only disk, another copy keeping the folder locked. Small
// file systems of the test's own and another user's identity: Linux, as root.
#include "service/settings/folder_lock.h"
#include "support/acting_as.h"
#include "support/client_fixture.h"

#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestal::test;

namespace {

const QString RememberedWithProxy = "[Config]\nproxy=1\nproxyhost=proxy.example.net\n"
                                    "proxyport=3128\nproxyuser=jdupont\nproxypass=secret\n"
                                    "ID=1234\nName=M. Exemple\n";
const QString LogOutNotSaved = "Votre déconnexion n'a pas pu être enregistrée :\ncet ordinateur "
                               "se souviendra encore de vous au prochain démarrage.";
// A user that nothing on the system is.
constexpr uid_t OtherUser = 54321;

// A small file system of its own mounted on `folder` (hiding what is there) while it lives.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder)
        : folder_(QFile::encodeName(folder)),
          mounted_(::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0) {}
    ~SmallFileSystem() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Takes up the room that is left.
    bool fill() const {
        const int fd = ::open((folder_ + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(1024, 'x');
        while (fd >= 0 && ::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    bool makeReadOnly() const {
        return ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray folder_;
    bool mounted_;
};

bool giveTo(const QString& path, uid_t uid, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid, uid) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

class TestLogOutDisk : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    // A log-out where the settings file cannot be replaced by a new one: the customer is
    // forgotten in the file itself where it can still be written, which needs no room on the
    // disk, with every other key kept; where nothing can be written, or another copy keeps the
    // folder locked, an error box says that this computer will still know them.
    void logOutWhereTheFileCannotBeReplaced_data() {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("full disk") << "full" << true;
        QTest::newRow("a folder the user may not write in") << "folder read-only" << true;
        QTest::newRow("a read-only file system") << "read-only" << false;
        QTest::newRow("a lock held by another copy") << "locked" << false;
    }
    void logOutWhereTheFileCannotBeReplaced() {
        QFETCH(QString, disk);
        QFETCH(bool, forgotten);
        if (::geteuid() != 0)
            QSKIP("only root can mount a small file system and act as another user");
        FakeServices services;
        const QString folder = services.config().configDir();
        QVERIFY(QDir().mkpath(folder));
        const SmallFileSystem files(folder);
        QVERIFY(files.mounted());
        services.config().writeConfig(RememberedWithProxy);
        std::optional<ActingAs> acting;
        std::optional<kestal::FolderLock> held;
        if (disk == "full") {
            QVERIFY(files.fill());
        } else if (disk == "read-only") {
            QVERIFY(files.makeReadOnly());
        } else if (disk == "folder read-only") {
            QVERIFY(giveTo(QFileInfo(folder + "..").canonicalFilePath(), 0, 0755));
            QVERIFY(giveTo(services.config().configFile(), OtherUser, 0600));
            QVERIFY(giveTo(folder, OtherUser, 0500));
            acting.emplace(OtherUser);
            QVERIFY(acting->acting());
        } else {
            held.emplace(folder.toStdString(), std::chrono::milliseconds(0));
            QVERIFY(held->locked());
        }
        ModalAnswerer answerer({"enter"});
        {
            TForm1 form;
            form.StartDelayedTimer->stop();
            form.show();
            QCOMPARE(form.Label2->text(), QString("Bonjour M. Exemple"));
            click(form.ChangeUser);
            QVERIFY(TForm1::visible(form.Edit1));
            QCOMPARE(form.Label2->text(), QString("Bonjour"));
        }
        QCOMPARE(answerer.seen.size(), std::size_t(forgotten ? 0 : 1));
        if (!forgotten) {
            QCOMPARE(answerer.seen[0].title, QString("ORVANE - Velmora"));
            QCOMPARE(answerer.seen[0].text, LogOutNotSaved);
            QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Critical));
        }
        held.reset();
        const QString settings = services.config().readConfig();
        {
            TForm1 next;
            QCOMPARE(next.UserID.isEmpty(), forgotten);
            next.StartDelayedTimer->stop();
        }
        acting.reset();
        for (const char* kept : {"proxy=1", "proxyhost=proxy.example.net", "proxyport=3128",
                                 "proxyuser=jdupont", "proxypass=secret"})
            QVERIFY2(settings.contains(QString(kept) + '\n'), qPrintable(settings));
        QCOMPARE(settings.contains("ID=\nName=\n"), forgotten);
        QVERIFY(services.log().empty());
    }
};

QTEST_MAIN(TestLogOutDisk)
#include "test_log_out_disk.moc"
