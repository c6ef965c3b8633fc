// The keyboard's focus frame in the topic menu under real window managers: a remembered
// customer's menu, Tab to its first row, Enter into the group and Tab on at once (while the
// icons grow), then Tab again once they have grown. Only the row with the focus shows a
// dotted frame, around its text: in what the server holds for the window (what the program
// drew) and on the screen (what the compositor made of it). A row's icon hands the focus
// to its text and draws no frame, so none can stay behind when the focus leaves.
#include "support/eligibility_answer.h"
#include "support/fake_services.h"
#include "support/window_manager_fixture.h"

#include <QFileInfo>

using namespace kestal::test;

namespace {

constexpr int RowsInTheGroup = 3;
constexpr int IconLeft = 105;
constexpr int IconWidth = 33;
constexpr int IconHeight = 30;
constexpr int TextLeft = 140;
constexpr int MenuMs = 30000;
constexpr int SettleMs = 1500;

int rowTop(int row) {
    return 120 + 30 * row;
}

// Keys pressed on the desktop as a keyboard would, through the server's test extension,
// `delayMs` apart.
bool pressKeys(const DesktopSession& session, const QStringList& keys, int delayMs) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    QProcess press;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.display());
    press.setProcessEnvironment(environment);
    press.start(xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                     QString::number(delayMs)} +
                             keys);
    return press.waitForFinished(10000) && press.exitStatus() == QProcess::NormalExit &&
           press.exitCode() == 0;
}

// The frame's dark dots: the rows' bars are light grey, the icons are left empty here.
bool dark(QRgb pixel) {
    return qRed(pixel) < 0x60 && qGreen(pixel) < 0x60 && qBlue(pixel) < 0x60;
}

int darkPixelsAlong(const QImage& shot, QPoint from, QPoint step, int count) {
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + step * i;
        if (shot.rect().contains(at) && dark(shot.pixel(at)))
            ++found;
    }
    return found;
}

// Where frames are drawn: on the edges of each icon, and along the top of each row's text
// (where no letter of these titles reaches).
struct Frames {
    QList<int> icons; // rows whose icon shows one
    QList<int> texts; // rows whose text shows one

    QString text() const {
        auto rows = [](const QList<int>& list) {
            QStringList names;
            for (int row : list)
                names << QString::number(row);
            return names.isEmpty() ? QStringLiteral("none") : names.join(',');
        };
        return QStringLiteral("frames on the icons of rows %1, on the texts of rows %2")
            .arg(rows(icons), rows(texts));
    }
};

Frames framesIn(const QImage& shot) {
    Frames frames;
    for (int row = 0; row < RowsInTheGroup; ++row) {
        const QPoint icon(IconLeft, rowTop(row));
        const int iconEdges =
            darkPixelsAlong(shot, icon + QPoint(1, 1), {1, 0}, IconWidth - 2) +
            darkPixelsAlong(shot, icon + QPoint(1, 1), {0, 1}, IconHeight - 2) +
            darkPixelsAlong(shot, icon + QPoint(IconWidth - 2, 1), {0, 1}, IconHeight - 2);
        if (iconEdges > 4)
            frames.icons << row;
        if (darkPixelsAlong(shot, QPoint(TextLeft, rowTop(row) + 8), {1, 0}, 100) > 10)
            frames.texts << row;
    }
    return frames;
}

std::string groupAnswer(const std::string& icons) {
    return eligibleAnswer({
        groupLine(icons + "commande", "Ma commande", 0),
        topicLine("SUIVI", icons + "suivi", "Suivre ma commande", 1),
        topicLine("MODIF", icons + "modif", "Modifier ma commande", 1),
        topicLine("RETOUR", icons + "retour", "Rendre un article", 1),
        topicLine("FACT", icons + "facture", "Ma facture", 0),
    });
}

} // namespace

class TestWmFocusFrame : public QObject {
    Q_OBJECT
private slots:
    void onlyTheFocusedRowIsFramed_data() {
        windowManagerRows({WindowManager::MutterX11, WindowManager::Xfwm4, WindowManager::Openbox});
    }
    void onlyTheFocusedRowIsFramed() {
        QFETCH(WindowManager, manager);
        DesktopSession session(manager);
        QString why;
        QVERIFY2(session.start(why), qPrintable(why));
        X11Spy spy(session.display());
        QVERIFY(spy.isValid());

        FakeServices services;
        services.eligibilityAnswer = groupAnswer(services.callbackUrl("/icons/"));
        // Empty icons: nothing but a frame can be dark where they are.
        services.icon = [](const RecordedRequest&) { return Reply(404, ""); };
        ProgramUser user;
        QVERIFY(user.isValid());
        QVERIFY(user.rememberCustomer());

        QProcess program;
        const StoppedAtEnd programStopped{program};
        // The services' addresses are in this process's environment, which the program takes.
        user.start(program, session.clientEnvironment());
        const xcb_window_t window = waitForClientWindow(spy, program);
        QVERIFY2(window != XCB_NONE,
                 qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        QVERIFY(QTest::qWaitFor([&] { return services.steps().contains("elig"); }, MenuMs));
        QTest::qWait(SettleMs);
        QVERIFY2(QTest::qWaitFor([&] { return spy.activeWindow() == window; }, 5000),
                 "the window did not become the active one");

        // The first row, then into its group and on to its second row while the icons grow.
        QVERIFY(pressKeys(session, {QStringLiteral("Tab")}, 0));
        QTest::qWait(SettleMs);
        QVERIFY(pressKeys(
            session, {QStringLiteral("Return"), QStringLiteral("Tab"), QStringLiteral("Tab")}, 5));
        QTest::qWait(SettleMs);
        const QString name = QStringLiteral("wm-focus-frame-") + windowManagerName(manager);
        const auto check = [&](const QString& step, int focusedRow) {
            const QImage drawn = spy.grab(window, QRect(0, 0, 400, 300));
            const QImage onScreen = spy.grab(spy.root(), spy.rootGeometry(window));
            QVERIFY(!drawn.isNull() && !onScreen.isNull());
            const QString drawnPath = savePicture(drawn, name + '-' + step + "-window");
            const QString screenPath = savePicture(onScreen, name + '-' + step + "-screen");
            const Frames ofWindow = framesIn(drawn);
            const Frames ofScreen = framesIn(onScreen);
            qInfo().noquote() << windowManagerName(manager) << step
                              << "the window's own pixels:" << ofWindow.text() << drawnPath;
            qInfo().noquote() << windowManagerName(manager) << step
                              << "the screen:" << ofScreen.text() << screenPath;
            const Frames wanted{{}, {focusedRow}};
            QVERIFY2(ofWindow.icons == wanted.icons && ofWindow.texts == wanted.texts,
                     qPrintable(step + ": " + ofWindow.text()));
            QVERIFY2(ofScreen.icons == wanted.icons && ofScreen.texts == wanted.texts,
                     qPrintable(step + ": " + ofScreen.text()));
        };
        check(QStringLiteral("during-growth"), 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pressKeys(session, {QStringLiteral("Tab")}, 0));
        QTest::qWait(SettleMs);
        check(QStringLiteral("after-tab"), 2);
    }
};

QTEST_GUILESS_MAIN(TestWmFocusFrame)
#include "test_wm_focus_frame.moc"
