// What the window leaves until its first frame is on screen: the network libraries come
// after it (libcurl stands for them: the test support links libcrypto itself), on a thread
// of their own, and the window icon is set once the frame is shown. A build that links the
// network code into the program has them from the start.
#include "build_config.h"
#include "libcurl_loaded.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QtTest>

class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    void networkAndIconComeAfterTheFirstFrame() {
        kestal::test::TempConfigDir dir;
        TForm1 form;
        form.show();
        QCOMPARE(libcurlLoaded(), !kestal::build::NetworkModuleLoaded);
        QVERIFY(form.windowIcon().isNull());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(!form.windowIcon().isNull());
        QTRY_VERIFY(libcurlLoaded());
    }
};

QTEST_MAIN(TestFirstFrame)
#include "test_first_frame.moc"
