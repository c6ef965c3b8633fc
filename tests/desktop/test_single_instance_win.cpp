// One window per user on Windows, with the real program: the lock is a LockFileEx on a file in
// the settings folder and the channel a named pipe of the user's. A second start hands its
// request over the pipe and leaves, and the running window comes to the front, whatever a
// killed copy or a stale lock file left behind; two starts at once open one window; a copy
// that holds the lock and never answers, or a pipe another process made first under the
// name, opens no second window.
#include "desktop/single_instance.h"
#include "service/settings/config_dir.h"
#include "service/system/local_channel.h"
#include "support/program_user.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

namespace {

constexpr int StartTimeMs = ProgramUser::StartTimeMs;

// A user of its own for the real program: the settings folder (which holds the lock, and
// names the pipe) in a temporary local application data, so that neither the user running
// the tests nor another test shares its window, lock or settings.
class ProgramUserWin {
public:
    bool isValid() const { return base_.isValid(); }
    QString settingsFolder() const { return base_.path() + "/Application Kestal Orvane/"; }
    QString socketPath() const { return settingsFolder() + SingleInstance::SocketName; }
    QString lockPath() const { return socketPath() + ".lock"; }
    QStringList settingsEntries() const {
        return QDir(settingsFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    // As the program makes it: the user's alone.
    bool makeSettingsFolder() const {
        return kestal::makeDirectories(settingsFolder().toUtf8().toStdString());
    }

    // On the windows platform by default, so that its window can come to the front.
    void start(QProcess& program, const QStringList& arguments = {},
               const QString& platform = "windows:fontengine=freetype") const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("KESTAL_EXIT_AFTER_FIRST_PAINT");
        environment.insert("LOCALAPPDATA", base_.path());
        environment.insert("QT_QPA_PLATFORM", platform);
        program.setProcessEnvironment(environment);
        program.start(KESTAL_EXE, arguments);
    }

    // The window is up and listening for later starts.
    bool waitUntilListening() const { return ProgramUser::waitUntilListening(socketPath()); }

private:
    QTemporaryDir base_;
};

// The file lock another copy would hold, taken by the test.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : file_(::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                              GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        OVERLAPPED whole{};
        locked_ = file_ != INVALID_HANDLE_VALUE &&
                  ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                               &whole);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool locked() const { return locked_; }
    void release() {
        if (file_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE file_;
    bool locked_ = false;
};

// A window of the test's own, put in front of the program's.
class Decoy {
public:
    Decoy() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KestalTestDecoy";
        ::RegisterClassW(&windowClass);
        window_ = ::CreateWindowExW(0, L"KestalTestDecoy", L"decoy", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                    200, nullptr, nullptr, windowClass.hInstance, nullptr);
        ::ShowWindow(window_, SW_SHOW);
    }
    ~Decoy() { ::DestroyWindow(window_); }
    Decoy(const Decoy&) = delete;
    Decoy& operator=(const Decoy&) = delete;
    bool toFront() const {
        return QTest::qWaitFor([this] {
            ::SetForegroundWindow(window_);
            return ::GetForegroundWindow() == window_;
        });
    }

private:
    HWND window_ = nullptr;
};

// What the program wrote on its standard error, less what Qt's windows platform says of
// Wine: Wine 8 lacks the per-monitor DPI awareness (v2) and the scaling of window frames
// (EnableNonClientDpiScaling, "call not implemented") that Windows 10 has.
QByteArray ownErrors(QProcess& program) {
    QByteArray own;
    for (const QByteArray& line : program.readAllStandardError().split('\n'))
        if (!line.isEmpty() && !line.contains("SetProcessDpiAwarenessContext(") &&
            !line.contains("EnableNonClientDpiScaling()"))
            own += line + '\n';
    return own;
}

DWORD foregroundProcess() {
    DWORD process = 0;
    ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
    return process;
}

// The pipe a channel name stands for, as the Windows half names it.
std::wstring pipeOf(const QString& name) {
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return L"\\\\.\\pipe\\fr.orvane.Kestal-" + QString::fromLatin1(digest).toStdWString();
}

enum class Leftover { Nothing, KilledCopy, StaleLockFile, LockHeldAWhile };

} // namespace

Q_DECLARE_METATYPE(Leftover)

class TestSingleInstanceWin : public QObject {
    Q_OBJECT
private slots:
    void secondStartBringsTheFirstToFront_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::newRow("nothing left") << Leftover::Nothing;
        QTest::newRow("lock file of a killed copy") << Leftover::KilledCopy;
        QTest::newRow("stale lock file nobody holds") << Leftover::StaleLockFile;
        QTest::newRow("lock held a while, as by a copy that ends") << Leftover::LockHeldAWhile;
    }
    void secondStartBringsTheFirstToFront() {
        QFETCH(Leftover, leftover);
        ProgramUserWin user;
        QVERIFY(user.isValid());
        std::unique_ptr<HeldLock> held;
        switch (leftover) {
        case Leftover::Nothing:
            break;
        case Leftover::KilledCopy: {
            QProcess killed;
            user.start(killed);
            QVERIFY(user.waitUntilListening());
            killed.kill();
            QVERIFY(killed.waitForFinished());
            QVERIFY(QFileInfo::exists(user.lockPath()));
            break;
        }
        case Leftover::StaleLockFile: {
            QVERIFY(user.makeSettingsFolder());
            QFile file(user.lockPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("12345 another-host\n");
            break;
        }
        case Leftover::LockHeldAWhile:
            QVERIFY(user.makeSettingsFolder());
            held = std::make_unique<HeldLock>(user.lockPath());
            QVERIFY(held->locked());
            break;
        }

        QProcess first;
        user.start(first);
        QVERIFY(first.waitForStarted());
        if (held) {
            // The start waits for the lock's holder, which ends without ever answering.
            QTest::qWait(300);
            QCOMPARE(first.state(), QProcess::Running);
            held->release();
        }
        QVERIFY(user.waitUntilListening());

        // Another window in front, as when the customer went on with something else.
        const Decoy decoy;
        QVERIFY(decoy.toFront());
        QVERIFY(foregroundProcess() != DWORD(first.processId()));

        QProcess second;
        user.start(second);
        QVERIFY(second.waitForFinished(StartTimeMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(ownErrors(second), QByteArray());
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(foregroundProcess(), DWORD(first.processId()), 10000);

        QCOMPARE(first.state(), QProcess::Running);
        ProgramUser::stop(first);
        QCOMPARE(ownErrors(first), QByteArray());
    }

    // Two starts at the same moment: one window, and the other start leaves with 0.
    void twoStartsAtOnce() {
        ProgramUserWin user;
        QVERIFY(user.isValid());
        QProcess a;
        QProcess b;
        user.start(a, {}, "offscreen");
        user.start(b, {}, "offscreen");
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
        user.start(third, {}, "offscreen");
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
        ProgramUserWin user;
        QVERIFY(user.isValid());
        QVERIFY(user.makeSettingsFolder());
        const HeldLock lock(user.lockPath());
        QVERIFY(lock.locked());
        QProcess program;
        user.start(program, {}, "offscreen");
        QVERIFY(program.waitForFinished(StartTimeMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(program.readAllStandardError().contains("does not answer"), "no message");
    }

    // A pipe made under the name by another process before the program starts (here by the
    // test, with an access list open to everyone) gets no listener of the program's: the
    // window opens, and a later start opens no second one. Windows would also refuse that
    // pipe to a later start where its maker is another user; under Wine every process is the
    // same user, so the later start talks to it, hears nothing and says so.
    void pipeMadeFirstByAnotherProcess() {
        ProgramUserWin user;
        QVERIFY(user.isValid());
        SECURITY_DESCRIPTOR open{};
        QVERIFY(::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
        QVERIFY(::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, &open, FALSE};
        HANDLE squatter = ::CreateNamedPipeW(pipeOf(user.socketPath()).c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                             4096, 4096, 0, &attributes);
        QVERIFY(squatter != INVALID_HANDLE_VALUE);
        QProcess first;
        user.start(first, {}, "offscreen");
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(user.lockPath()); }, StartTimeMs));
        QProcess second;
        user.start(second, {}, "offscreen");
        QVERIFY(second.waitForFinished(StartTimeMs));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.readAllStandardError().contains("does not answer"), "no message");
        QCOMPARE(first.state(), QProcess::Running);
        ProgramUser::stop(first);
        ::CloseHandle(squatter);
    }

    // --help and --version answer and leave the lock alone, also while a copy runs.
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
        ProgramUserWin user;
        QVERIFY(user.isValid());
        QProcess running;
        if (copyRunning) {
            user.start(running, {}, "offscreen");
            QVERIFY(user.waitUntilListening());
        }
        const QStringList before = user.settingsEntries();
        QProcess program;
        user.start(program, {option}, "offscreen");
        QVERIFY(program.waitForFinished(StartTimeMs));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains(expected));
        QCOMPARE(user.settingsEntries(), before);
        if (copyRunning) {
            QCOMPARE(running.state(), QProcess::Running);
            ProgramUser::stop(running);
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstanceWin)
#include "test_single_instance_win.moc"
