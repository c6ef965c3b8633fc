// The names of the operation codes and retry actions, and where the retry button leads for
// each: the login screen, the reset screen, or a new worker with the operation code that
// failed. Names compare exactly.
#include "service/worker/retry_route.h"

#include <QtTest>

using namespace kestal;

class TestRetryRoute : public QObject {
    Q_OBJECT

private slots:
    void routes_data() {
        QTest::addColumn<QString>("retryAction");
        QTest::addColumn<int>("route");
        QTest::newRow("RELOG") << "RELOG" << int(RetryRoute::LoginScreen);
        QTest::newRow("REFORGET") << "REFORGET" << int(RetryRoute::ResetScreen);
        for (const char* code :
             {"LoginEC", "ForgetPassword", "GetToken", "GetElig", "SendDring", "GetSalt"})
            QTest::newRow(code) << code << int(RetryRoute::NewWorker);
    }
    void routes() {
        QFETCH(QString, retryAction);
        QFETCH(int, route);
        const std::optional<Action> action = actionNamed(retryAction.toStdString());
        QVERIFY(action.has_value());
        QCOMPARE(QString::fromUtf8(actionName(*action)), retryAction);
        QCOMPARE(int(retryRouteFor(*action)), route);
    }

    void otherNamesAreNoAction_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("case matters") << "relog";
        QTest::newRow("blank around") << " RELOG";
        QTest::newRow("the end of a chain") << "Exit";
        QTest::newRow("empty") << "";
    }
    void otherNamesAreNoAction() {
        QFETCH(QString, name);
        QVERIFY(!actionNamed(name.toStdString()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestRetryRoute)
#include "test_retry_route.moc"
