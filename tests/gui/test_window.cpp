#include "app/form1.h"

#include <QtTest>

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void screenshot() {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grab().save("/tmp/kestal_login.png");
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
