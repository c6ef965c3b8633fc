// One window per user, with the real program: a second start brings the running window to
// the front and leaves, whatever a crashed copy left behind, and two starts at once open
// one window.
#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int StartTimeMs = 60000;

enum class Leftover { Nothing, KilledCopy, DeadSocket, PlainFile, LockHeldAWhile };

// A user of its own: a runtime folder (made 0700 by QTemporaryDir) and a settings folder.
class User {
public:
    bool isValid() const { return runtime_.isValid() && config_.isValid(); }
    QString socketPath() const { return runtime_.filePath(SingleInstance::SocketName); }
    QString lockPath() const { return socketPath() + ".lock"; }
    QStringList runtimeEntries() const {
        return QDir(runtime_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.insert("XDG_CONFIG_HOME", config_.path());
        for (const char* name : {"KESTAL_EXIT_AFTER_FIRST_PAINT", "XDG_ACTIVATION_TOKEN",
                                 "DESKTOP_STARTUP_ID", "WAYLAND_DISPLAY", "DISPLAY"})
            environment.remove(name);
        return environment;
    }

    void start(QProcess& program, const QStringList& arguments = {},
               const QProcessEnvironment& extra = {}) const {
        QProcessEnvironment environment = this->environment();
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        program.setProcessEnvironment(environment);
        program.start(KESTAL_EXE, arguments);
    }

    // Listening: a connection is accepted (and dropped at once, which the program ignores).
    bool waitUntilListening() const {
        return QTest::qWaitFor(
            [this] {
                QLocalSocket probe;
                probe.connectToServer(socketPath());
                return probe.waitForConnected(100);
            },
            StartTimeMs);
    }

private:
    QTemporaryDir runtime_;
    QTemporaryDir config_;
};

// A socket file bound and closed without being removed, as a crash leaves it.
bool leaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

void stop(QProcess& program) {
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

QByteArray errorsOf(QProcess& program) {
    return program.readAllStandardError();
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
    void secondStartBringsTheFirstToFront() {
        QFETCH(Leftover, leftover);
        User user;
        QVERIFY(user.isValid());
        int heldLock = -1;
        switch (leftover) {
        case Leftover::Nothing:
            break;
        case Leftover::KilledCopy: {
            QProcess crashed;
            user.start(crashed);
            QVERIFY(user.waitUntilListening());
            crashed.kill();
            QVERIFY(crashed.waitForFinished());
            QVERIFY(QFileInfo::exists(user.socketPath()));
            break;
        }
        case Leftover::DeadSocket:
            QVERIFY(leaveDeadSocket(user.socketPath()));
            break;
        case Leftover::PlainFile: {
            QFile file(user.socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            break;
        }
        case Leftover::LockHeldAWhile:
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
        QVERIFY(user.waitUntilListening());

        QProcess second;
        QProcessEnvironment token;
        token.insert("XDG_ACTIVATION_TOKEN", "compositor-token-1");
        token.insert("DESKTOP_STARTUP_ID", "launcher-1-kestal_TIME42");
        user.start(second, {}, token);
        QVERIFY(second.waitForFinished(StartTimeMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(errorsOf(second), QByteArray());
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
        QCOMPARE(errorsOf(first), QByteArray());
    }

    // Two starts at the same moment: one window, and the other start leaves with 0.
    void twoStartsAtOnce() {
        User user;
        QVERIFY(user.isValid());
        QProcess a;
        QProcess b;
        user.start(a);
        user.start(b);
        QVERIFY(QTest::qWaitFor(
            [&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; },
            StartTimeMs));
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess& running = &ended == &a ? b : a;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        QVERIFY(user.waitUntilListening());

        QProcess third;
        user.start(third);
        QVERIFY(third.waitForFinished(StartTimeMs));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        stop(running);
        QCOMPARE(errorsOf(ended), QByteArray());
        QCOMPARE(errorsOf(running), QByteArray());
    }

    // A copy holds the lock and never answers (here the test holds it): the start gives up
    // after its patience, says so and opens no window.
    void runningCopyThatDoesNotAnswer() {
        User user;
        QVERIFY(user.isValid());
        const int lock = ::open(QFile::encodeName(user.lockPath()).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX), 0);
        QProcess program;
        user.start(program);
        QVERIFY(program.waitForFinished(StartTimeMs));
        ::close(lock);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(errorsOf(program).contains("does not answer"), "no message");
    }

    // --help and --version answer without a display and leave the lock alone, also while a
    // copy runs.
    void textOnlyOptions_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("copyRunning");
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
        User user;
        QVERIFY(user.isValid());
        QProcess running;
        if (copyRunning) {
            user.start(running);
            QVERIFY(user.waitUntilListening());
        }
        const QStringList before = user.runtimeEntries();
        QProcess program;
        QProcessEnvironment noDisplay;
        noDisplay.insert("QT_QPA_PLATFORM", "xcb");
        user.start(program, {option}, noDisplay);
        QVERIFY(program.waitForFinished(StartTimeMs));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains(expected));
        QCOMPARE(user.runtimeEntries(), before);
        if (copyRunning) {
            QCOMPARE(running.state(), QProcess::Running);
            stop(running);
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
