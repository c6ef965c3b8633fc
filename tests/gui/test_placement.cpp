// Where the window first appears on a desktop of two screens side by side: centred on the
// screen that holds the pointer, never across the seam between them.
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QtTest>

using kestal::test::TempConfigDir;

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void twoScreens() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->virtualGeometry(), QRect(0, 0, 3200, 1080));
    }

    void centredOnThePointersScreen_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("left screen") << QPoint(100, 900) << QPoint(440, 362);
        QTest::newRow("right screen") << QPoint(2000, 500) << QPoint(2040, 390);
        QTest::newRow("right screen, its last column") << QPoint(3199, 0) << QPoint(2040, 390);
    }
    void centredOnThePointersScreen() {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, place);
        TempConfigDir dir;
        QCursor::setPos(pointer);
        TForm1 form;
        form.show();
        QCOMPARE(form.pos(), place);
    }
};

// Two screens: 1280 x 1024 on the left, 1920 x 1080 on its right.
int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    QFile config(folder.filePath("screens.json"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024},
        {"name": "right", "x": 1280, "y": 0, "width": 1920, "height": 1080}]})");
    config.close();
    // Qt 6.4 splits the platform's arguments at every colon, a drive letter's too: the file
    // is named from its own folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    QApplication app(argc, argv);
    QDir::setCurrent(before);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placement.moc"
