// The real program under real window systems: Wayland (Weston's headless back-end) and X11
// (Xvfb), each started by the test with a runtime folder of its own, so that tests running
// in parallel never share a display. The window comes up, fades in, is brought to the
// front by a second start, and nothing is written on the standard error meanwhile: no
// warning of Qt's at each step of a fade the window system cannot show.
#include "support/display_server.h"

using namespace kestal::test;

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
