// The window's icon as the X server holds it for task bars and window switchers
// (_NET_WM_ICON): one picture at each size of the icon theme, so that none is scaled from
// another, set once the first frame is on screen.
#include "support/window_manager_fixture.h"

using namespace kestal::test;

class TestWmWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void iconAtTheThemeSizes_data() {
        windowManagerRows({WindowManager::MutterX11, WindowManager::Openbox});
    }
    void iconAtTheThemeSizes() {
        QFETCH(WindowManager, manager);
        DesktopSession session(manager);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());
        ProgramUser user;
        QVERIFY(user.isValid());
        QProcess program;
        const StoppedAtEnd programStopped{program};
        user.start(program, session.clientEnvironment());
        const xcb_window_t window = waitForClientWindow(spy, program);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        const QStringList wanted{"16x16", "22x22",   "24x24",   "32x32",  "48x48",
                                 "64x64", "128x128", "256x256", "512x512"};
        auto held = [&] {
            QStringList seen;
            for (const QSize& size : spy.iconSizes(window))
                seen << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            return seen;
        };
        // Until the program's own comes, openbox puts its default icon there.
        (void)QTest::qWaitFor([&] { return held() == wanted; }, 10000);
        const QStringList seen = held();
        qInfo().noquote() << windowManagerName(manager) << "_NET_WM_ICON:" << seen.join(' ');
        QCOMPARE(seen, wanted);
    }
};

QTEST_GUILESS_MAIN(TestWmWindowIcon)
#include "test_wm_window_icon.moc"
