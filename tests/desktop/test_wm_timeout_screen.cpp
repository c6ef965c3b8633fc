// The screen after a time-out, as the X server shows it under real window managers: a
// remembered customer, a version service and a call-back service that take the request and
// never answer. Once the version check's bound and the worker's own time-out are over, the
// window shows the time-out message and "Réessayer", and no loader: both in what the server
// holds for the window (what the program drew) and on the screen (what the compositor made
// of it).
#include "support/fake_http_server.h"
#include "support/window_manager_fixture.h"

#include <QFileInfo>

using namespace kestal::test;

namespace {

const QRect LoaderArea{167, 150, 126, 22};
const QPoint RetryButtonPlace{161, 224};
constexpr int LoaderFrames = 12;
// The version check's bound and the worker's read time-out, each 11 s, and a margin.
constexpr int VersionCheckMs = 11000;
constexpr int WorkerTimeOutMs = 11000;
constexpr int SettleMs = 3000;

QImage picture(const QString& name) {
    return QImage(QStringLiteral(KESTAL_SOURCE_DIR "/assets/pictures/") + name)
        .convertToFormat(QImage::Format_ARGB32);
}

// The share of a picture's opaque pixels that the shot shows at `place`, each colour within a
// few steps (the picture is drawn smoothed on some screens).
double shown(const QImage& shot, QPoint place, const QImage& picture) {
    int opaque = 0;
    int same = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAlpha(p) != 255)
                continue;
            ++opaque;
            const QPoint at = place + QPoint(x, y);
            if (!shot.rect().contains(at))
                continue;
            const QRgb s = shot.pixel(at);
            if (std::abs(qRed(s) - qRed(p)) <= 16 && std::abs(qGreen(s) - qGreen(p)) <= 16 &&
                std::abs(qBlue(s) - qBlue(p)) <= 16)
                ++same;
        }
    return opaque == 0 ? 0.0 : double(same) / opaque;
}

struct Screen {
    double loader = 0; // the best match of any loader frame in its area
    double retry = 0;

    bool right() const { return loader < 0.5 && retry > 0.9; }
    QString text() const {
        return QStringLiteral("loader frame shown %1 %, retry button shown %2 %")
            .arg(qRound(loader * 100))
            .arg(qRound(retry * 100));
    }
};

Screen read(const QImage& shot) {
    Screen screen;
    for (int frame = 0; frame < LoaderFrames; ++frame)
        screen.loader = std::max(
            screen.loader,
            shown(shot, LoaderArea.topLeft(),
                  picture(QStringLiteral("loader_%1.png").arg(frame, 2, 10, QLatin1Char('0')))));
    screen.retry = shown(shot, RetryButtonPlace, picture(QStringLiteral("btn_reessayer.png")));
    return screen;
}

Reply silence(const RecordedRequest&) {
    Reply reply;
    reply.kind = Reply::Kind::Silent;
    return reply;
}

} // namespace

class TestWmTimeoutScreen : public QObject {
    Q_OBJECT
private slots:
    void drawnAsItsControlsAre_data() {
        windowManagerRows({WindowManager::MutterX11, WindowManager::Xfwm4});
    }
    void drawnAsItsControlsAre() {
        QFETCH(WindowManager, manager);
        // The pictures the test compares with are the program's own.
        QVERIFY(!picture(QStringLiteral("btn_reessayer.png")).isNull());
        DesktopSession session(manager);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());

        FakeHttpServer version;
        version.setHandler(silence);
        FakeHttpServer callback;
        callback.setHandler(silence);
        ProgramUser user;
        QVERIFY(user.isValid());
        QVERIFY(user.rememberCustomer());

        QProcessEnvironment environment = session.clientEnvironment();
        // Never reached by a remembered customer; only its address is checked at the start.
        environment.insert(QStringLiteral("KESTAL_ACCOUNT_URL"),
                           QStringLiteral("https://127.0.0.1:9/request"));
        environment.insert(QStringLiteral("KESTAL_VERSION_URL"),
                           QString::fromStdString(version.url("/CheckDesktopVersion")));
        environment.insert(QStringLiteral("KESTAL_CALLBACK_URL"),
                           QString::fromStdString(callback.url("/button")));
        QProcess program;
        const StoppedAtEnd programStopped{program};
        user.start(program, environment);
        const xcb_window_t window = waitForClientWindow(spy, program);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        // What the program said, and whether it still runs, when a request does not come.
        const auto programState = [&program] {
            return QStringLiteral("program %1, exit code %2; its standard error: %3")
                .arg(program.state() == QProcess::Running ? "running" : "ended")
                .arg(program.exitCode())
                .arg(QString::fromLocal8Bit(program.readAllStandardError()));
        };
        QVERIFY2(version.waitForRequests(1, std::chrono::seconds(20)), qPrintable(programState()));
        QVERIFY2(callback.waitForRequests(1, std::chrono::milliseconds(VersionCheckMs + 10000)),
                 qPrintable(programState()));
        QTest::qWait(WorkerTimeOutMs + SettleMs);
        QCOMPARE(program.state(), QProcess::Running);

        const QImage drawn = spy.grab(window, QRect(0, 0, 400, 300));
        const QImage onScreen = spy.grab(spy.root(), spy.rootGeometry(window));
        QVERIFY(!drawn.isNull() && !onScreen.isNull());
        const QString name = QStringLiteral("wm-timeout-") + windowManagerName(manager);
        const QString drawnPath = savePicture(drawn, name + QStringLiteral("-window"));
        const QString screenPath = savePicture(onScreen, name + QStringLiteral("-screen"));
        const Screen ofWindow = read(drawn);
        const Screen ofScreen = read(onScreen);
        qInfo().noquote() << windowManagerName(manager)
                          << "the window's own pixels:" << ofWindow.text() << drawnPath;
        qInfo().noquote() << windowManagerName(manager) << "the screen:" << ofScreen.text()
                          << screenPath;
        ProgramUser::stop(program);
        QVERIFY2(ofWindow.right(), qPrintable(ofWindow.text()));
        QVERIFY2(ofScreen.right(), qPrintable(ofScreen.text()));
    }
};

QTEST_GUILESS_MAIN(TestWmTimeoutScreen)
#include "test_wm_timeout_screen.moc"
