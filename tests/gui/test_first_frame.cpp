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
        // The icon theme's sizes, each drawn for its size, so that no window system scales one.
        const QList<QSize> sizes = form.windowIcon().availableSizes();
        QCOMPARE(sizes, (QList<QSize>{{16, 16},
                                      {22, 22},
                                      {24, 24},
                                      {32, 32},
                                      {48, 48},
                                      {64, 64},
                                      {128, 128},
                                      {256, 256},
                                      {512, 512}}));
        for (const QSize& size : sizes)
            QCOMPARE(form.windowIcon().pixmap(size, 1.0).size(), size);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "test_first_frame.moc"
