// The running window as a later start reaches it: the request arrives over the socket with
// its token, and the window comes to the front, unless it is going away.
#include "desktop/single_instance.h"
#include "support/later_start.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QTemporaryDir>
#include <QtTest>

using kestal::test::TempConfigDir;

Q_DECLARE_METATYPE(SingleInstance::Start)

class TestWindowActivation : public QObject {
    Q_OBJECT
private slots:
    void laterStart_data() {
        QTest::addColumn<bool>("goingAway");
        QTest::addColumn<SingleInstance::Start>("start");
        QTest::newRow("window shown") << false << SingleInstance::Start::HandedOver;
        QTest::newRow("window fading out") << true << SingleInstance::Start::NoAnswer;
    }
    void laterStart() {
        QFETCH(bool, goingAway);
        QFETCH(SingleInstance::Start, start);
        TempConfigDir config;
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const std::string folder = QFile::encodeName(runtime.path()).toStdString() + "/";

        SingleInstance first(folder);
        QCOMPARE(first.start({}), SingleInstance::Start::First);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        std::vector<ActivationRequest> received;
        QVERIFY(first.listen([&](const ActivationRequest& request) {
            received.push_back(request);
            return form.bringWindowToFront(request);
        }));
        // Another window has the keyboard, as when the customer works elsewhere.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(elsewhere.isActiveWindow());
        if (goingAway)
            form.CloseImageClick();

        const ActivationRequest request{"compositor-token-7", "launcher-7_TIME9"};
        const std::optional<SingleInstance::Start> result = kestal::test::laterStart(
            folder, request, std::chrono::milliseconds(goingAway ? 300 : 10000));
        QVERIFY(result.has_value());
        QCOMPARE(*result, start);
        // A window going away is asked again and again until the later start gives up.
        QVERIFY(goingAway ? received.size() >= 1 : received.size() == 1);
        for (const ActivationRequest& arrived : received)
            QVERIFY(arrived == request);
        if (!goingAway)
            QTRY_VERIFY(form.isActiveWindow());
        // The token never stays in the environment, where programs started later would find it.
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }

    // Whatever a stranger sends is dropped without an answer and without a call to the window.
    void strangeRequest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("other words") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        QTest::newRow("too long") << QByteArray(MaxActivationRequestBytes + 10, 'x');
        QTest::newRow("unknown name") << QByteArray("activate\nDISPLAY=:0\n\n");
        QTest::newRow("nothing at all") << QByteArray();
        QTest::newRow("half a request") << QByteArray("activate\n");
    }
    void strangeRequest() {
        QFETCH(QByteArray, text);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        SingleInstance first(QFile::encodeName(runtime.path()).toStdString() + "/");
        QCOMPARE(first.start({}), SingleInstance::Start::First);
        int calls = 0;
        QVERIFY(first.listen([&](const ActivationRequest&) {
            ++calls;
            return true;
        }));
        const kestal::sys::LocalChannel stranger =
            kestal::sys::LocalChannel::connectTo(first.socketPath());
        QVERIFY(stranger.isValid());
        QVERIFY(stranger.sendAll(text.toStdString(),
                                 std::chrono::steady_clock::now() + std::chrono::seconds(5)));
        // Read until the running copy hangs up.
        std::string answer;
        QTRY_VERIFY_WITH_TIMEOUT(!stranger.receive(answer, 64), 10000);
        QCOMPARE(answer, std::string());
        QCOMPARE(calls, 0);
    }

    // A peer that connects and says nothing holds up neither the window nor a later start.
    void silentPeerHoldsUpNoOne() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const std::string folder = QFile::encodeName(runtime.path()).toStdString() + "/";
        SingleInstance first(folder);
        QCOMPARE(first.start({}), SingleInstance::Start::First);
        int calls = 0;
        QVERIFY(first.listen([&](const ActivationRequest&) {
            ++calls;
            return true;
        }));
        const kestal::sys::LocalChannel silent =
            kestal::sys::LocalChannel::connectTo(first.socketPath());
        QVERIFY(silent.isValid());

        QCOMPARE(kestal::test::laterStart(folder), SingleInstance::Start::HandedOver);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestWindowActivation)
#include "test_window_activation.moc"
