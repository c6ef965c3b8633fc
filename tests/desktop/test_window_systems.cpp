// The real program under real window systems: Wayland (Weston's headless back-end) and X11
// (Xvfb), each started by the test with a runtime folder of its own, so that tests running
// in parallel never share a display. The window comes up, fades in, is brought to the
// front by a second start, and nothing is written on the standard error meanwhile: no
// warning of Qt's at each step of a fade the window system cannot show.
#include "support/program_user.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

enum class WindowSystem { Wayland, X11 };

// A display server for one test: started in the user's runtime folder, ended with it.
class DisplayServer {
public:
    DisplayServer(WindowSystem system, const ProgramUser& user) : system_(system) {
        if (system == WindowSystem::Wayland) {
            // The kiosk shell gives windows the xdg-shell that Qt needs and starts no helper
            // program of its own, unlike the desktop shell.
            executable_ = QStandardPaths::findExecutable("weston");
            socket_ = "wayland-kestal-test";
            arguments_ = {"--backend=headless-backend.so",
                          "--shell=kiosk-shell.so",
                          "--socket=" + socket_,
                          "--no-config",
                          "--idle-time=0",
                          "--width=1024",
                          "--height=768",
                          "--log=" + user.runtimeFolder() + "/weston.log"};
        } else {
            // Xvfb picks a free display itself and writes its number on the standard output.
            executable_ = QStandardPaths::findExecutable("Xvfb");
            arguments_ = {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        }
        QProcessEnvironment environment = user.environment();
        environment.remove("QT_QPA_PLATFORM");
        server_.setProcessEnvironment(environment);
        runtimeFolder_ = user.runtimeFolder();
    }
    ~DisplayServer() { ProgramUser::stop(server_); }
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    bool installed() const { return !executable_.isEmpty(); }
    QString executable() const { return executable_; }

    bool start() {
        server_.start(executable_, arguments_);
        if (!server_.waitForStarted())
            return false;
        return QTest::qWaitFor(
                   [this] {
                       if (server_.state() != QProcess::Running)
                           return true;
                       if (system_ == WindowSystem::Wayland)
                           return QFileInfo::exists(runtimeFolder_ + "/" + socket_);
                       display_ += server_.readAllStandardOutput();
                       return display_.endsWith('\n');
                   },
                   ProgramUser::StartTimeMs) &&
               server_.state() == QProcess::Running;
    }

    // What a program needs in its environment to show its window here.
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment environment;
        if (system_ == WindowSystem::Wayland) {
            environment.insert("QT_QPA_PLATFORM", "wayland");
            environment.insert("WAYLAND_DISPLAY", socket_);
        } else {
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.insert("DISPLAY", ":" + QString::fromLatin1(display_.trimmed()));
        }
        // In the sanitizer tree: the libraries under the platform plugins (libwayland-client,
        // libdbus) leave memory at exit, some of it allocated by plugins already unloaded,
        // which no suppression can name. The leaks of the program's own code are checked by
        // the tests offscreen.
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            environment.insert("ASAN_OPTIONS",
                               qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
        return environment;
    }

    QString errors() { return QString::fromUtf8(server_.readAllStandardError()); }

private:
    WindowSystem system_;
    QString executable_;
    QStringList arguments_;
    QString socket_;
    QString runtimeFolder_;
    QByteArray display_;
    QProcess server_;
};

} // namespace

Q_DECLARE_METATYPE(WindowSystem)

class TestWindowSystems : public QObject {
    Q_OBJECT
private:
    static void rows() {
        QTest::addColumn<WindowSystem>("system");
        QTest::newRow("Wayland, Weston headless") << WindowSystem::Wayland;
        QTest::newRow("X11, Xvfb") << WindowSystem::X11;
    }

private slots:
    // The start as the start-up measurements make it: up to the first frame, then out.
    void firstFrame_data() { rows(); }
    void firstFrame() {
        QFETCH(WindowSystem, system);
        ProgramUser user;
        QVERIFY(user.isValid());
        DisplayServer server(system, user);
        if (!server.installed())
            QSKIP("the display server is not installed (scripts/deps installs it)");
        QVERIFY2(server.start(), qPrintable(server.errors()));
        QProcessEnvironment environment = server.clientEnvironment();
        environment.insert("KESTAL_EXIT_AFTER_FIRST_PAINT", "1");
        QProcess program;
        user.start(program, environment);
        QVERIFY(program.waitForFinished(ProgramUser::StartTimeMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().startsWith("first-paint-monotonic-ns "));
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
    }

    // A whole fade-in (eleven steps of 20 ms), then a second start with the tokens a desktop
    // gives: the running window is asked to the front, the second start leaves with 0.
    void fadeInAndSecondStart_data() { rows(); }
    void fadeInAndSecondStart() {
        QFETCH(WindowSystem, system);
        ProgramUser user;
        QVERIFY(user.isValid());
        DisplayServer server(system, user);
        if (!server.installed())
            QSKIP("the display server is not installed (scripts/deps installs it)");
        QVERIFY2(server.start(), qPrintable(server.errors()));
        QProcess first;
        user.start(first, server.clientEnvironment());
        QVERIFY(user.waitUntilListening());
        // Time for the fade-in to run to its end; nothing is measured.
        QTest::qWait(1000);

        QProcessEnvironment tokens = server.clientEnvironment();
        tokens.insert("XDG_ACTIVATION_TOKEN", "compositor-token-3");
        tokens.insert("DESKTOP_STARTUP_ID", "launcher-3-kestal_TIME77");
        QProcess second;
        user.start(second, tokens);
        QVERIFY(second.waitForFinished(ProgramUser::StartTimeMs));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(second.readAllStandardError()), QString());

        QCOMPARE(first.state(), QProcess::Running);
        ProgramUser::stop(first);
        QCOMPARE(QString::fromUtf8(first.readAllStandardError()), QString());
    }
};

QTEST_GUILESS_MAIN(TestWindowSystems)
#include "test_window_systems.moc"
