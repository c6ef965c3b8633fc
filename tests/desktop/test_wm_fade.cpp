// The fades under compositing window managers: each of the eleven steps of 20 ms of the
// fade-in and of the fade-out reaches the X server at its tick, as a second client sees
// the window's _NET_WM_WINDOW_OPACITY change on the server's own clock. Steps that wait in
// the program's output buffer arrive together, and the compositor shows no fade.
#include "support/window_manager_fixture.h"

#include <algorithm>

using namespace kestal::test;

namespace {

// Where the close cross lies in the window.
constexpr QPoint CloseCross{388, 12};
constexpr int FadeSteps = 11;
// Eleven ticks of 20 ms take 200 ms from the first to the last; a busy machine may make a
// tick late, never the whole fade quick.
constexpr int ShortestFadeMs = 150;
// Two ticks may meet after a late one; more steps within 10 ms were held back together.
constexpr int MostStepsIn10Ms = 3;

struct Fade {
    std::vector<xcb_timestamp_t> times;

    int spanMs() const { return times.empty() ? 0 : int(times.back() - times.front()); }
    int mostWithin10Ms() const {
        int most = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const auto within = std::count_if(times.begin() + std::ptrdiff_t(i), times.end(),
                                              [&](xcb_timestamp_t t) { return t - times[i] < 10; });
            most = std::max(most, int(within));
        }
        return most;
    }
    QString text() const {
        QStringList offsets;
        for (xcb_timestamp_t t : times)
            offsets << QString::number(t - times.front());
        return QStringLiteral("%1 steps at +[%2] ms (server clock from %3)")
            .arg(times.size())
            .arg(offsets.join(','))
            .arg(times.empty() ? 0 : times.front());
    }
};

// The window's opacity changes between two events of it.
Fade opacitySteps(const std::vector<X11Spy::Event>& events, xcb_window_t window, xcb_atom_t opacity,
                  std::uint64_t from, std::uint64_t to) {
    Fade fade;
    for (const X11Spy::Event& e : events)
        if (e.kind == X11Spy::Event::Kind::Property && e.window == window && e.atom == opacity &&
            e.order >= from && e.order < to)
            fade.times.push_back(e.time);
    return fade;
}

std::uint64_t firstOf(const std::vector<X11Spy::Event>& events, X11Spy::Event::Kind kind,
                      xcb_window_t window, std::uint64_t from = 0) {
    for (const X11Spy::Event& e : events)
        if (e.kind == kind && e.window == window && e.order >= from)
            return e.order;
    return UINT64_MAX;
}

} // namespace

class TestWmFade : public QObject {
    Q_OBJECT
private slots:
    void stepsReachTheServerAtTheirTicks_data() {
        windowManagerRows({WindowManager::Xfwm4, WindowManager::MutterX11});
    }
    void stepsReachTheServerAtTheirTicks() {
        QFETCH(WindowManager, manager);
        DesktopSession session(manager);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());
        const xcb_atom_t opacity = spy.atom("_NET_WM_WINDOW_OPACITY");

        ProgramUser user;
        QVERIFY(user.isValid());
        QProcess program;
        const StoppedAtEnd programStopped{program};
        user.start(program, session.clientEnvironment());
        const xcb_window_t window = waitForClientWindow(spy, program);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        // The fade-in is over in a quarter of a second; steps held back come later.
        QVERIFY(QTest::qWaitFor(
            [&] { return spy.cardinalProperty(window, opacity) == 0xffffffffU; }, 10000));
        QTest::qWait(2000);

        const std::uint64_t closing = spy.mark();
        const QRect place = spy.rootGeometry(window);
        QVERIFY(clickAt(session, place.topLeft() + CloseCross));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        // The spy reads what the server sent up to the window's going.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return firstOf(spy.events(), X11Spy::Event::Kind::Unmap, window, closing) !=
                       UINT64_MAX;
            },
            5000));
        const std::vector<X11Spy::Event> events = spy.events();

        // The window is made fully transparent before it is mapped (with some window
        // managers the map comes after the first steps): the fade starts after that.
        std::uint64_t madeTransparent = 0;
        for (const X11Spy::Event& e : events)
            if (e.window == window && e.atom == opacity && e.cardinal == 0U)
                madeTransparent = e.order + 1;
            else if (e.window == window && e.atom == opacity)
                break;
        const Fade fadeIn = opacitySteps(events, window, opacity, madeTransparent, closing);
        const std::uint64_t unmapped = firstOf(events, X11Spy::Event::Kind::Unmap, window, closing);
        const Fade fadeOut = opacitySteps(events, window, opacity, closing, unmapped);
        qInfo().noquote() << windowManagerName(manager) << "fade-in:" << fadeIn.text();
        qInfo().noquote() << windowManagerName(manager)
                          << "fade-out before the window went:" << fadeOut.text();
        for (const Fade* fade : {&fadeIn, &fadeOut}) {
            QVERIFY2(int(fade->times.size()) >= FadeSteps, qPrintable(fade->text()));
            QVERIFY2(fade->spanMs() >= ShortestFadeMs, qPrintable(fade->text()));
            QVERIFY2(fade->mostWithin10Ms() <= MostStepsIn10Ms, qPrintable(fade->text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestWmFade)
#include "test_wm_fade.moc"
