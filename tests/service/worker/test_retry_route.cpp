// Where the retry button leads: the login screen, the reset screen, or a new worker with
// the operation code that failed. Codes compare exactly.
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
        for (const char* code : {"LoginEC", "GetElig", "SendDring", "GetSalt"})
            QTest::newRow(code) << code << int(RetryRoute::NewWorker);
        QTest::newRow("case matters") << "relog" << int(RetryRoute::NewWorker);
        QTest::newRow("blank around") << " RELOG" << int(RetryRoute::NewWorker);
    }
    void routes() {
        QFETCH(QString, retryAction);
        QFETCH(int, route);
        QCOMPARE(int(retryRouteFor(retryAction.toStdString())), route);
    }
};

QTEST_GUILESS_MAIN(TestRetryRoute)
#include "test_retry_route.moc"
