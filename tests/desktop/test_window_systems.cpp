// The real program under real window systems: Wayland (Weston's headless back-end) and X11
// (Xvfb), each started by the test with a runtime folder of its own, so that tests running
// in parallel never share a display. The window comes up, fades in, is brought to the
// front by a second start, and nothing is written on the standard error meanwhile: no
// warning of Qt's at each step of a fade the window system cannot show. Once closed, the
// program ends, whatever it still loads.
#include "build_config.h"
#include "support/display_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace kestal::test;

namespace {

// Closes the top-level window of the process `pid` on the X display `display` as a desktop's
// window list or a window manager's close button does: WM_DELETE_WINDOW. False when the
// process shows no window there.
bool closeWindowOf(qint64 pid, const QString& display) {
    Display* x = ::XOpenDisplay(display.toLatin1().constData());
    if (x == nullptr)
        return false;
    const Atom pidAtom = ::XInternAtom(x, "_NET_WM_PID", False);
    const Atom protocols = ::XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom deleteWindow = ::XInternAtom(x, "WM_DELETE_WINDOW", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool closed = false;
    if (::XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !closed; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long left = 0;
            unsigned char* value = nullptr;
            if (::XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                     &format, &items, &left, &value) == Success &&
                value != nullptr && items == 1 &&
                qint64(*reinterpret_cast<unsigned long*>(value)) == pid) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = long(deleteWindow);
                event.xclient.data.l[1] = CurrentTime;
                closed = ::XSendEvent(x, children[i], False, NoEventMask, &event) != 0;
            }
            if (value != nullptr)
                ::XFree(value);
        }
        ::XFree(children);
    }
    ::XFlush(x);
    ::XCloseDisplay(x);
    return closed;
}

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

    // The window is closed while its network module is still being read from a disk that
    // takes its time (here: every open of the module's file waits ten minutes): the program
    // ends at once, without waiting for the load, and a start meanwhile opens its own window.
    void endsWhenItsWindowClosesWhateverStillLoads() {
        if (!kestal::build::NetworkModuleLoaded)
            QSKIP("this build links the network code into the program: nothing loads");
        ProgramUser user;
        QVERIFY(user.isValid());
        DisplayServer server(WindowSystem::X11, user);
        if (!server.installed())
            QSKIP("Xvfb is not installed (scripts/deps installs it)");
        QVERIFY2(server.start(), qPrintable(server.errors()));
        const QString loading = user.runtimeFolder() + "/module-loading";
        QProcessEnvironment slow = server.clientEnvironment();
        slow.insert("LD_PRELOAD", KESTAL_SLOW_MODULE_OPEN);
        slow.insert("KESTAL_SLOW_OPEN_SECONDS", "600");
        slow.insert("KESTAL_SLOW_OPEN_STARTED", loading);
        // The preloaded library comes before the sanitizer's runtime there.
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            slow.insert("ASAN_OPTIONS", slow.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        QProcess first;
        user.start(first, slow);
        QVERIFY(user.waitUntilListening());
        QVERIFY(
            QTest::qWaitFor([&] { return QFileInfo::exists(loading); }, ProgramUser::StartTimeMs));
        const QString display = server.clientEnvironment().value("DISPLAY");
        QVERIFY(QTest::qWaitFor([&] { return closeWindowOf(first.processId(), display); },
                                ProgramUser::StartTimeMs));

        QProcess second;
        user.start(second, server.clientEnvironment());
        // Far less than the load's wait, so that only an end that did not wait for it is seen.
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(user.waitUntilListening());
        QCOMPARE(second.state(), QProcess::Running);
        ProgramUser::stop(second);
        QCOMPARE(QString::fromUtf8(second.readAllStandardError()), QString());
    }
};

QTEST_GUILESS_MAIN(TestWindowSystems)
#include "test_window_systems.moc"
