// One window per user, with the real program: a second start brings the running window to
// the front and leaves, whatever a crashed copy left behind, and two starts at once open
// one window. What another user put in the folder (a lock, a listening socket) decides
// nothing and is handed nothing, and another user's start brings no window to the front.
#include "support/acting_as.h"
#include "support/program_user.h"

#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What lies in the runtime folder before the first start of a test.
enum class Leftover { Nothing, KilledCopy, DeadSocket, PlainFile, LockHeldAWhile };

constexpr int StartTimeMs = ProgramUser::StartTimeMs;

// A socket file bound and closed without being removed, as a crash leaves it.
bool leaveDeadSocket(const QString& path) {
    // bind() alone creates the file. No listen() follows, so a connection is refused even before
    // the close.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The encoded path must be shorter than sun_path, 108 bytes on Linux. The address was zeroed
    // above, which supplies the ending NUL.
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A user that nothing on the system is.
constexpr uid_t OtherUser = 54321;

using kestal::sys::LocalChannel;
using kestal::test::ActingAs;

// What another user leaves listening at `path`: it answers each start that connects "shown",
// as the running copy would, and keeps what it was sent. Answered from this thread's event
// loop, while the test waits.
class PlantedListener {
public:
    explicit PlantedListener(const QString& path) {
        const ActingAs other(OtherUser);
        channel_ = LocalChannel::listenAt(QFile::encodeName(path).toStdString());
        watch_ = channel_.isValid() ? channel_.whenReadable([this] { answer(); }) : nullptr;
    }
    bool listening() const { return channel_.isValid(); }
    // What arrived, also on connections waiting to be answered.
    std::string received() {
        answer();
        return received_;
    }

private:
    void answer() {
        LocalChannel connection;
        while (channel_.accept(connection) == LocalChannel::Accepted::Connection) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (connection.waitReadable(deadline) && connection.receive(received_, 4096) &&
                   received_.find('\n') == std::string::npos) {
            }
            connection.sendAll("shown\n", deadline);
        }
    }

    LocalChannel channel_;
    std::unique_ptr<kestal::sys::ChannelWatch> watch_;
    std::string received_;
};

// A lock file of another user's at `path` that anyone may open, held as its planter would.
int heldPlantedLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::fchown(fd, OtherUser, OtherUser) != 0 || ::fchmod(fd, 0666) != 0 ||
        ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ActivationRequest withToken() {
    ActivationRequest request;
    request.waylandToken = "compositor-token-1";
    return request;
}

} // namespace

Q_DECLARE_METATYPE(Leftover)

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartBringsTheFirstToFront_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::newRow("nothing left") << Leftover::Nothing;
        QTest::newRow("socket and lock of a killed copy") << Leftover::KilledCopy;
        QTest::newRow("socket nobody listens on") << Leftover::DeadSocket;
        QTest::newRow("plain file at the socket's place") << Leftover::PlainFile;
        QTest::newRow("lock held a while, as by a copy that ends") << Leftover::LockHeldAWhile;
    }
    // Prepares the leftover, then expects the first start to get past it and listen. The second
    // start must hand over and leave silently with 0, while the first keeps running.
    void secondStartBringsTheFirstToFront() {
        QFETCH(Leftover, leftover);
        ProgramUser user;
        QVERIFY(user.isValid());
        // Stays -1 unless this test holds the lock itself.
        int heldLock = -1;
        switch (leftover) {
        case Leftover::Nothing:
            break;
        case Leftover::KilledCopy: {
            QProcess crashed;
            user.start(crashed);
            // Killed only once it listens, so that its socket and lock files are surely there. A
            // kill leaves no chance to remove them, though the system frees the lock.
            QVERIFY(user.waitUntilListening());
            crashed.kill();
            QVERIFY(crashed.waitForFinished());
            QVERIFY(QFileInfo::exists(user.socketPath()));
            break;
        }
        case Leftover::DeadSocket:
            QVERIFY(leaveDeadSocket(user.socketPath()));
            break;
        // The file is closed at the end of this block and stays behind empty.
        case Leftover::PlainFile: {
            QFile file(user.socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            break;
        }
        case Leftover::LockHeldAWhile:
            // O_CLOEXEC matters here: an flock() belongs to the open file, which a started program
            // would share by inheriting the descriptor. The lock would then outlast the close
            // below, and the first start would wait for itself.
            heldLock = ::open(QFile::encodeName(user.lockPath()).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(heldLock >= 0);
            QCOMPARE(::flock(heldLock, LOCK_EX), 0);
            break;
        }

        QProcess first;
        user.start(first);
        QVERIFY(first.waitForStarted());
        if (heldLock >= 0) {
            // The start waits for the lock's holder, which ends without ever answering.
            QTest::qWait(300);
            QCOMPARE(first.state(), QProcess::Running);
            ::close(heldLock);
        }
        // This connects instead of looking for the file, because in some rows a file lies there
        // before the program listens.
        QVERIFY(user.waitUntilListening());

        QProcess second;
        QProcessEnvironment token;
        // The user's environment drops inherited tokens first and adds these afterwards, so the
        // second start sees exactly these two.
        token.insert("XDG_ACTIVATION_TOKEN", "compositor-token-1");
        token.insert("DESKTOP_STARTUP_ID", "launcher-1-kestal_TIME42");
        user.start(second, token);
        QVERIFY(second.waitForFinished(StartTimeMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(first.state(), QProcess::Running);
        // Stopped before its errors are read, so that messages written while closing count as
        // well.
        ProgramUser::stop(first);
        QCOMPARE(first.readAllStandardError(), QByteArray());
    }

    // A runtime folder that cannot hold the socket: the settings folder (mode 0700) does.
    void runtimeFolderUnfit_data() {
        QTest::addColumn<QString>("runtimeFolder"); // under the user's runtime folder
        QTest::addColumn<int>("mode");
        // An empty name means that XDG_RUNTIME_DIR is set but empty; the mode is not used.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("open to others") << "open" << 0755;
        // Mode 0700 leaves only the length to object to: 100 characters are fine for a folder
        // name, but with the folders before it and the socket's name after it the path is too
        // long.
        QTest::newRow("path too long for a socket") << QString(100, 'a') << 0700;
    }
    void runtimeFolderUnfit() {
        QFETCH(QString, runtimeFolder);
        QFETCH(int, mode);
        ProgramUser user;
        QVERIFY(user.isValid());
        QProcessEnvironment unfit;
        // Replaces the good folder that the user's environment sets, as extra values are inserted
        // last.
        unfit.insert("XDG_RUNTIME_DIR", "");
        if (!runtimeFolder.isEmpty()) {
            const QString path = user.runtimeFolder() + "/" + runtimeFolder;
            QVERIFY(QDir().mkdir(path));
            // mkdir() is subject to the umask of the test run; chmod() sets the mode exactly.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
            unfit.insert("XDG_RUNTIME_DIR", path);
        }
        QProcess first;
        user.start(first, unfit);
        // Waiting at the settings path is itself the check that the socket went there.
        QVERIFY(ProgramUser::waitUntilListening(user.settingsSocketPath()));
        QProcess second;
        // Needs the same unfit folder: with the good one it would look for the socket elsewhere
        // and not find the first copy.
        user.start(second, unfit);
        QVERIFY(second.waitForFinished(StartTimeMs));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        ProgramUser::stop(first);
    }

    // Two starts at the same moment: one window, and the other start leaves with 0.
    void twoStartsAtOnce() {
        ProgramUser user;
        QVERIFY(user.isValid());
        QProcess a;
        QProcess b;
        user.start(a);
        user.start(b);
        // Either start may win, so the test waits for whichever leaves first. qWaitFor runs the
        // event loop, which keeps both process states up to date.
        QVERIFY(QTest::qWaitFor(
            [&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; },
            StartTimeMs));
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        // Takes the one that is not the ended one. Had both left, ended would be a and running
        // would be b, and the check for a running copy below would fail.
        QProcess& running = &ended == &a ? b : a;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        QVERIFY(user.waitUntilListening());

        // After the race the winner must still answer an ordinary later start.
        QProcess third;
        user.start(third);
        QVERIFY(third.waitForFinished(StartTimeMs));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        ProgramUser::stop(running);
        QCOMPARE(ended.readAllStandardError(), QByteArray());
        QCOMPARE(running.readAllStandardError(), QByteArray());
    }

    // A copy holds the lock and never answers (here the test holds it): the start gives up
    // after its patience, says so and opens no window.
    void runningCopyThatDoesNotAnswer() {
        ProgramUser user;
        QVERIFY(user.isValid());
        // Only the lock is taken and no socket is made, so the program finds a holder but nobody
        // to connect to.
        const int lock = ::open(QFile::encodeName(user.lockPath()).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX), 0);
        QProcess program;
        user.start(program);
        QVERIFY(program.waitForFinished(StartTimeMs));
        ::close(lock);
        // A normal exit with 1 tells giving up from a crash and from a successful handover.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(program.readAllStandardError().contains("does not answer"), "no message");
    }

    // No runtime folder of the user's alone, and a settings folder that was open to others: the
    // lock and the listening socket another user put there meanwhile neither keep the window
    // from opening nor receive the start's activation token.
    void plantedLockAndSocketDecideNothing() {
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        ProgramUser user;
        QVERIFY(user.isValid());
        const QString settings = QFileInfo(user.settingsSocketPath()).path();
        QVERIFY(QDir().mkpath(settings));
        for (const QString& folder : {QFileInfo(settings).path(), settings})
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const int lock = heldPlantedLock(user.settingsSocketPath() + ".lock");
        QVERIFY(lock >= 0);
        PlantedListener planted(user.settingsSocketPath());
        QVERIFY(planted.listening());
        QProcess program;
        QProcessEnvironment extra;
        extra.insert("XDG_RUNTIME_DIR", "");
        extra.insert("XDG_ACTIVATION_TOKEN", "compositor-token-1");
        user.start(program, extra, {"--verbose"});
        QByteArray errors;
        const bool opened = QTest::qWaitFor(
            [&] {
                errors += program.readAllStandardError();
                return errors.contains("network module loaded") ||
                       program.state() == QProcess::NotRunning;
            },
            StartTimeMs);
        const std::string received = planted.received();
        ::close(lock);
        QVERIFY2(opened && program.state() == QProcess::Running, errors.constData());
        ProgramUser::stop(program);
        QCOMPARE(received, std::string());
        QVERIFY2(errors.contains("no folder of this user alone for the lock"), errors.constData());
    }

    // The user's lock is held, but what listens beside it runs as another user: the later start
    // gives it nothing and does not believe its answer.
    void laterStartTrustsNoOtherUsersListener() {
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        QTemporaryDir folder;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
        const std::string socket =
            QFile::encodeName(folder.filePath(SingleInstance::SocketName)).toStdString();
        kestal::sys::FileLock held(socket + ".lock");
        QCOMPARE(held.acquire(kestal::sys::FileLock::Clock::now(), std::chrono::milliseconds(1)),
                 kestal::sys::FileLock::State::Held);
        PlantedListener planted(folder.filePath(SingleInstance::SocketName));
        QVERIFY(planted.listening());
        SingleInstance later(QFile::encodeName(folder.path() + '/').toStdString());
        QCOMPARE(later.start(withToken(), std::chrono::milliseconds(300)),
                 SingleInstance::Start::NoAnswer);
        QCOMPARE(planted.received(), std::string());
    }

    // A start of another user's that reaches the running copy's socket brings nothing to the
    // front and is not answered.
    void runningCopyIgnoresAnotherUsersStart() {
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        QTemporaryDir folder;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        SingleInstance running(QFile::encodeName(folder.path() + '/').toStdString());
        QCOMPARE(running.start(withToken()), SingleInstance::Start::First);
        int fronts = 0;
        QVERIFY(running.listen([&](const ActivationRequest&) { return ++fronts > 0; }));
        QCOMPARE(::chmod(running.socketPath().c_str(), 0777), 0);
        LocalChannel other;
        {
            const ActingAs acting(OtherUser);
            other = LocalChannel::connectTo(running.socketPath());
        }
        QVERIFY(other.isValid());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        QVERIFY(other.sendAll(activationRequestText(withToken()), deadline));
        std::string reply;
        QVERIFY(QTest::qWaitFor([&] { return !other.receive(reply, 64); }, 5000));
        QCOMPARE(reply, std::string());
        QCOMPARE(fronts, 0);
    }

    // --help and --version answer without a display and leave the lock alone, also while a
    // copy runs.
    void textOnlyOptions_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("copyRunning");
        // Stops after "1." so that a new minor version does not break the row.
        QTest::newRow("--version") << "--version"
                                   << "Application Kestal Orvane 1." << false;
        QTest::newRow("--help") << "--help"
                                << "KESTAL_EXIT_AFTER_FIRST_PAINT" << false;
        QTest::newRow("--version, a copy running") << "--version"
                                                   << "Application Kestal Orvane 1." << true;
    }
    void textOnlyOptions() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QFETCH(bool, copyRunning);
        ProgramUser user;
        QVERIFY(user.isValid());
        QProcess running;
        if (copyRunning) {
            user.start(running);
            // Waits until the copy's socket and lock exist; appearing later, they would look like
            // traces of the option.
            QVERIFY(user.waitUntilListening());
        }
        // Compared again after the program ends: a lock or socket file that it added or removed
        // would change the list.
        const QStringList before = user.runtimeEntries();
        QProcess program;
        QProcessEnvironment noDisplay;
        // xcb needs a display, and the user's environment has removed DISPLAY. A program that set
        // up its window system before answering would fail here, so exit code 0 shows that it did
        // not.
        noDisplay.insert("QT_QPA_PLATFORM", "xcb");
        user.start(program, noDisplay, {option});
        QVERIFY(program.waitForFinished(StartTimeMs));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains(expected));
        QCOMPARE(user.runtimeEntries(), before);
        if (copyRunning) {
            QCOMPARE(running.state(), QProcess::Running);
            ProgramUser::stop(running);
        }
    }
};

// The test process needs no display of its own, since the windows belong to the programs it
// starts.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
