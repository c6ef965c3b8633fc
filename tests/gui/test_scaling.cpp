// The window on a screen of device pixel ratio 2 (200 % scaling): every picture comes from
// its drawing at twice the size, so its edges stay sharp, while the layout keeps its sizes
// in logical pixels.
#include "controls/image_list.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QtTest>

using kestal::test::TempConfigDir;

namespace {

const QColor Red(0xC2, 0x00, 0x12);

QImage committedPicture(const QString& fileName) {
    return QImage(QStringLiteral(KESTAL_SOURCE_DIR "/assets/pictures/") + fileName)
        .convertToFormat(QImage::Format_ARGB32);
}

// Pixels of `shot` in `area` (device pixels) that differ from `picture` placed at the
// area's corner; only the picture's opaque pixels are compared.
int differingPixels(const QImage& shot, const QImage& picture, const QRect& area) {
    int differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb expected = picture.pixel(x, y);
            if (qAlpha(expected) == 255 &&
                shot.pixel(area.x() + x, area.y() + y) != (expected | 0xFF000000))
                ++differing;
        }
    return differing;
}

} // namespace

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    void screenIsAtRatio2() { QCOMPARE(qGuiApp->devicePixelRatio(), 2.0); }

    void variantForTheRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("read");
        const QString button = ":/pictures/btn_valider.png";
        QTest::newRow("100 %") << 1.0 << button << button;
        QTest::newRow("150 %") << 1.5 << button << ":/pictures/btn_valider@2x.png";
        QTest::newRow("200 %") << 2.0 << button << ":/pictures/btn_valider@2x.png";
        QTest::newRow("no 2x drawing") << 2.0 << ":/pictures/nothing.png"
                                       << ":/pictures/nothing.png";
    }
    void variantForTheRatio() {
        QFETCH(qreal, ratio);
        QFETCH(QString, resource);
        QFETCH(QString, read);
        TempConfigDir dir;
        TForm1 form; // registers the pictures
        QCOMPARE(pictureVariant(resource, ratio), read);
    }

    void pictureKeepsItsLogicalSize() {
        TempConfigDir dir;
        TForm1 form;
        const QPixmap button = loadPicture(":/pictures/btn_valider.png");
        QCOMPARE(button.devicePixelRatio(), 2.0);
        QCOMPARE(button.size(), QSize(216, 56));
        QCOMPARE(button.deviceIndependentSize(), QSizeF(108, 28));
        QCOMPARE(form.imgValiderLoginButton->geometry(), QRect(176, 216, 108, 28));
        QCOMPARE(form.ChangeUser->geometry(), QRect(350, 44, 41, 40));
        QCOMPARE(form.BGImage->geometry(), QRect(0, 0, 400, 300));
        form.LoadingAnimTimerTimer();
        QCOMPARE(form.LoaderAnim->geometry(), QRect(167, 150, 126, 22));
        QCOMPARE(form.size(), QSize(400, 300));
    }

    void edgesAreSharp() {
        TempConfigDir dir;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shot.size(), QSize(800, 600));
        if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("KESTAL_SCREENSHOTS") + "/login_at_200_percent.png");
        // The red band ends at logical row 26: its colour jumps from one device pixel row to
        // the next, where a stretched 1x picture would blend the two over a row.
        for (const int x : {20, 400, 700}) {
            QCOMPARE(shot.pixelColor(x, 53), Red);
            const QColor below = shot.pixelColor(x, 54);
            QVERIFY2(below.red() < 0xC2 - 10 && below.green() > 0x60, qPrintable(below.name()));
            const QColor further = shot.pixelColor(x, 55);
            QVERIFY(qAbs(below.red() - further.red()) <= 4);
        }
        // The band and title, and the "Valider" button, are the 2x drawings pixel for pixel.
        const QImage background = committedPicture("background@2x.png");
        QCOMPARE(differingPixels(shot, background, QRect(0, 0, 740, 54)), 0);
        const QImage button = committedPicture("btn_valider@2x.png");
        QCOMPARE(button.size(), QSize(216, 56));
        form.imgValiderLoginButton->show();
        const QImage withButton = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(differingPixels(withButton, button, QRect(352, 432, 216, 56)), 0);
    }
};

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_scaling.moc"
