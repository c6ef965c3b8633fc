// While the version check waits for its answer, the window goes on painting and answering
// a second start of the program, and the customer's input acts neither then nor afterwards,
// but for the close cross; once the answer is there, the login goes on. A drag under way stays
// one until its own button is released, whichever button that is.
#include "desktop/single_instance.h"
#include "service/transport/network_loader.h"
#include "support/client_fixture.h"
#include "support/later_start.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCursor>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace kestal::test;

namespace {

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A version service that answers only once released, at the latest when the latch goes (a
// failed check must not leave the fake service holding the answer for ever). What the fake
// server's thread reads is shared with it, so that it outlives the latch.
class VersionLatch {
public:
    explicit VersionLatch(FakeServices& services) {
        services.intercept =
            [released = released_](const RecordedRequest& request) -> std::optional<Reply> {
            if (stepOf(request) != "version")
                return std::nullopt;
            while (!*released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Reply{200, "LastVersion:1.1\r\n"};
        };
    }
    ~VersionLatch() { release(); }
    VersionLatch(const VersionLatch&) = delete;
    VersionLatch& operator=(const VersionLatch&) = delete;

    void release() { *released_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// The network module as loaded, and a stand-in that holds every version request until it is
// given up, as a stalled disk or network stack would.
const kestal::network::Functions* realModule = nullptr;

bool performHoldingVersionRequests(const kestal::network::PreparedExchange& exchange,
                                   std::string& response, kestal::network::ExchangeReport& report) {
    if (!exchange.target.starts_with("/CheckDesktopVersion"))
        return realModule->perform(exchange, response, report);
    while (!exchange.abandoned || !exchange.abandoned())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    report.failure = kestal::network::Failure::Abandoned;
    return false;
}

void pressOnScreenReadersBehalf(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestUpdateCheckWait : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    void windowAnswersWhileTheCheckWaits() {
        FakeServices services;
        VersionLatch version(services);
        QTemporaryDir runtime;
        const std::string folder = QFile::encodeName(runtime.path()).toStdString() + "/";
        SingleInstance first(folder);
        QCOMPARE(first.start({}), SingleInstance::Start::First);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int fronts = 0;
        QVERIFY(first.listen([&](const ActivationRequest& request) {
            ++fronts;
            return form.bringWindowToFront(request);
        }));
        submitLogin(form, "client@exemple.fr", "secret");
        QTRY_VERIFY(services.steps().contains("version"));
        QVERIFY(form.updateCheckRunning());

        // It paints.
        PaintCounter counter(&form);
        form.update();
        QTRY_VERIFY(counter.paints > 0);
        form.grab().save(QString(KESTAL_SCREENSHOT_DIR) + "/update_check_waiting.png");

        // A second start is answered: the running window comes to the front.
        QCOMPARE(laterStart(folder), SingleInstance::Start::HandedOver);
        QCOMPARE(fronts, 1);

        // What the customer does meanwhile acts neither now nor later: a double-click on the
        // background, and the keyboard.
        QTest::mouseDClick(form.BGImage, Qt::LeftButton);
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(!TForm1::visible(form.VersionLabel));
        QVERIFY(!form.FadeOutTimer->isActive());
        QCOMPARE(services.steps(), QStringList{"version"});

        version.release();
        QVERIFY(waitForWorkers());
        QVERIFY(!form.updateCheckRunning());
        QVERIFY(!form.FadeOutTimer->isActive());
        QVERIFY(form.isVisible());
        QCOMPARE(services.steps().mid(0, 2), (QStringList{"version", "login"}));
        first.stopListening();
    }

    // The close cross is the one control that works while the check waits: the window fades
    // out and closes, and nothing more is asked of the services once the answer comes.
    void closeCrossWorksWhileTheCheckWaits_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("screen reader") << "screen reader";
        QTest::newRow("keyboard") << "keyboard";
    }
    void closeCrossWorksWhileTheCheckWaits() {
        QFETCH(QString, how);
        FakeServices services;
        VersionLatch version(services);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        submitLogin(form, "client@exemple.fr", "secret");
        QTRY_VERIFY(services.steps().contains("version"));
        if (how == "mouse") {
            click(form.Label5);
        } else if (how == "screen reader") {
            pressOnScreenReadersBehalf(form.Label5);
        } else {
            form.Label5->setFocus();
            QTest::keyClick(form.Label5, Qt::Key_Return);
        }
        QVERIFY(form.FadeOutTimer->isActive());
        QTRY_VERIFY(!form.isVisible());
        version.release();
        QVERIFY(waitForWorkers());
        QCOMPARE(services.steps(), QStringList{"version"});
    }

    // The window is being dragged, with any button, when a version check begins and ends: the
    // drag goes on while that button is held, and ends once it is released.
    void dragOutlivesTheCheck_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << int(Qt::LeftButton);
        QTest::newRow("right button") << int(Qt::RightButton);
        QTest::newRow("middle button") << int(Qt::MiddleButton);
    }
    void dragOutlivesTheCheck() {
        QFETCH(int, button);
        FakeServices services;
        VersionLatch version(services);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mousePress(form.BGImage, Qt::MouseButton(button), {}, QPoint(30, 40));
        QVERIFY(form.Dragging);
        form.UpdateCheck();
        QTRY_VERIFY(services.steps().contains("version"));
        form.FormMovingTimerTimer();
        version.release();
        QTRY_VERIFY(!form.updateCheckRunning());
        form.FormMovingTimerTimer();
        QVERIFY(form.Dragging);
        QCursor::setPos(600, 450);
        form.FormMovingTimerTimer();
        QCOMPARE(form.pos(), QPoint(600, 450) - QPoint(30, 40));
        QTest::mouseRelease(form.BGImage, Qt::MouseButton(button), {}, QPoint(30, 40));
        QVERIFY(!form.Dragging);
    }

    // However long the exchange or the module's load takes, the check gives up after one read
    // time-out, and the login goes on.
    void checkIsBounded() {
        FakeServices services;
        kestal::ExchangeBounds& bounds = kestal::defaultExchangeBounds();
        const kestal::ExchangeBounds saved = bounds;
        bounds.readTimeout = std::chrono::milliseconds(300);
        realModule = kestal::networkModule();
        QVERIFY(realModule != nullptr);
        static kestal::network::Functions holding{};
        holding = *realModule;
        holding.perform = &performHoldingVersionRequests;
        kestal::replaceNetworkModule(&holding, "");
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        const bool ended = waitForWorkers();
        kestal::replaceNetworkModule(realModule, "");
        bounds = saved;
        QVERIFY(ended);
        QVERIFY(!form.updateCheckRunning());
        QCOMPARE(services.steps().first(), QString("login"));
    }

    // A timer that fires while the check waits starts no second check and no worker: the
    // step it asks for follows the check that runs.
    void checkAskedForWhileOneWaits() {
        FakeServices services;
        VersionLatch version(services);
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QTRY_VERIFY(services.steps().contains("version"));
        int followed = 0;
        form.UpdateCheck([&] { ++followed; });
        QTest::qWait(100);
        QCOMPARE(services.steps(), QStringList{"version"});
        QCOMPARE(followed, 0);
        version.release();
        QVERIFY(waitForWorkers());
        QCOMPARE(followed, 1);
        QCOMPARE(int(services.steps().count("version")), 1);
    }
};

QTEST_MAIN(TestUpdateCheckWait)
#include "test_update_check_wait.moc"
