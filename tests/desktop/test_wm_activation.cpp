// A second start with a startup identifier under real window managers, as a launcher makes
// it while the customer works in another program: the launcher announces the start
// ("new:") with the server time of the customer's click in the identifier, the second start
// hands the identifier to the running copy and leaves, and the window manager knows of
// the customer's input in the other program after anything the running window has seen; the running
// window becomes the active one, and the start's notification is completed ("remove:"), so the
// launcher stops showing it as under way.
#include "support/window_manager_fixture.h"

using namespace kestal::test;

namespace {

constexpr int ActivationMs = 5000;

} // namespace

class TestWmActivation : public QObject {
    Q_OBJECT
private slots:
    void secondStartActivatesTheWindow_data() {
        windowManagerRows({WindowManager::MutterX11, WindowManager::Openbox, WindowManager::Xfwm4});
    }
    void secondStartActivatesTheWindow() {
        QFETCH(WindowManager, manager);
        DesktopSession session(manager);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());

        ProgramUser user;
        QVERIFY(user.isValid());
        QProcess first;
        const StoppedAtEnd firstStopped{first};
        user.start(first, session.clientEnvironment());
        const xcb_window_t window = waitForClientWindow(spy, first);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(first.readAllStandardError())));
        QVERIFY(user.waitUntilListening());
        QTest::qWait(1000);

        // Another program, over part of the window, which the customer clicks into.
        const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
        QVERIFY2(!xmessage.isEmpty(), "xmessage is not installed (scripts/deps installs it)");
        QProcess other;
        const StoppedAtEnd otherStopped{other};
        QProcessEnvironment otherEnvironment = QProcessEnvironment::systemEnvironment();
        otherEnvironment.insert(QStringLiteral("DISPLAY"), session.display());
        other.setProcessEnvironment(otherEnvironment);
        other.start(xmessage, {QStringLiteral("-geometry"), QStringLiteral("400x200+560+460"),
                               QStringLiteral("Un autre programme, au premier plan")});
        xcb_window_t otherWindow = XCB_NONE;
        QVERIFY(QTest::qWaitFor(
            [&] {
                otherWindow = spy.clientWindowOfClass(QStringLiteral("Xmessage"));
                return otherWindow != XCB_NONE;
            },
            10000));
        const QRect otherPlace = spy.rootGeometry(otherWindow);
        // Its text, away from its button.
        QVERIFY(clickAt(session, otherPlace.topLeft() + QPoint(otherPlace.width() / 2, 10)));
        QVERIFY2(QTest::qWaitFor([&] { return spy.activeWindow() == otherWindow; }, ActivationMs),
                 "the other program did not become the active window");

        // The customer types there, which that program reports in _NET_WM_USER_TIME, as
        // desktop programs do: the window manager then knows of input newer than any event
        // the running window has seen. Then they start the program from a launcher.
        QTest::qWait(500);
        spy.setUserTime(otherWindow, spy.serverTime());
        QTest::qWait(500);
        const xcb_timestamp_t launchTime = spy.serverTime();
        const std::string id = "kestal-test-" + std::to_string(QCoreApplication::applicationPid()) +
                               "_TIME" + std::to_string(launchTime);
        spy.sendStartupMessage("new: ID=" + id + " NAME=kestal SCREEN=0 BIN=kestal");
        QProcessEnvironment environment = session.clientEnvironment();
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromStdString(id));
        QProcess second;
        const StoppedAtEnd secondStopped{second};
        user.start(second, environment);
        QVERIFY(second.waitForFinished(ProgramUser::StartTimeMs));
        QCOMPARE(second.exitCode(), 0);

        const bool activated =
            QTest::qWaitFor([&] { return spy.activeWindow() == window; }, ActivationMs);
        const std::string removal = "remove: ID=" + id;
        const bool completed = QTest::qWaitFor(
            [&] {
                for (const std::string& message : spy.startupMessages())
                    if (message == removal)
                        return true;
                return false;
            },
            ActivationMs);
        // Bottom to top, as the window manager stacks the windows it manages; the compositor
        // given a moment to draw the new order for the picture.
        QTest::qWait(500);
        const auto stacking =
            spy.windowsProperty(spy.root(), spy.atom("_NET_CLIENT_LIST_STACKING"));
        const auto placeOf = [&](xcb_window_t w) {
            return std::find(stacking.begin(), stacking.end(), w) - stacking.begin();
        };
        const bool inFront = placeOf(window) > placeOf(otherWindow);
        const QString picture =
            savePicture(spy.grab(spy.root(), QRect(0, 0, 1280, 1024)),
                        QStringLiteral("wm-activation-") + windowManagerName(manager));
        const auto states = spy.atomsProperty(window, spy.atom("_NET_WM_STATE"));
        const bool demandsAttention =
            std::find(states.begin(), states.end(), spy.atom("_NET_WM_STATE_DEMANDS_ATTENTION")) !=
            states.end();
        qInfo().noquote() << windowManagerName(manager) << "activated:" << activated
                          << "| above the other program:" << inFront
                          << "| startup notification completed:" << completed
                          << "| demands attention:" << demandsAttention << "| launch time"
                          << launchTime << picture;
        ProgramUser::stop(other);
        ProgramUser::stop(first);
        QVERIFY2(activated, "the running window did not become the active one");
        QVERIFY2(completed, "no \"remove:\" message for the start's identifier");
        QVERIFY2(inFront, "the running window is not above the other program");
    }
};

QTEST_GUILESS_MAIN(TestWmActivation)
#include "test_wm_activation.moc"
