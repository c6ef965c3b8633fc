// The committed pictures: sizes the window's layout relies on, and the places in the
// background and the loader frames where controls and animation expect them.

#include <QImage>
#include <QTest>
#include <vector>

namespace {

const QColor red(0xC2, 0x00, 0x12);
const QColor white(0xFF, 0xFF, 0xFF);
constexpr int loaderRow = 11;

QString picturePath(const QString& fileName) {
    return QStringLiteral(KESTAL_SOURCE_DIR "/assets/pictures/") + fileName;
}

QString topicIconPath(const QString& stem) {
    return QStringLiteral(KESTAL_SOURCE_DIR "/tools/demo-service/icons/") + stem +
           QStringLiteral("_33x30.png");
}

QImage loadPicture(const QString& path) {
    QImage image(path);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(path));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage background() {
    return loadPicture(picturePath(QStringLiteral("background.png")));
}

QImage loaderFrame(int frame) {
    return loadPicture(
        picturePath(QStringLiteral("loader_%1.png").arg(frame, 2, 10, QLatin1Char('0'))));
}

bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// Columns of the loader's middle row covered by a block, as (left edge, width) runs.
std::vector<std::pair<int, int>> blockRuns(const QImage& frame) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 2; x < frame.width() - 1; ++x) {
        const bool dark = qGray(frame.pixel(x, loaderRow)) < 0xBC;
        const bool continues = !runs.empty() && runs.back().first + runs.back().second == x;
        if (dark && continues)
            ++runs.back().second;
        else if (dark)
            runs.push_back({x, 1});
    }
    return runs;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void backgroundPixel_data();
    void backgroundPixel();
    void backdropBelowBand_data();
    void backdropBelowBand();
    void titleStaysInItsBox();
    void shadowUnderPanel();
    void loaderBlocks_data();
    void loaderBlocks();
    void loaderIsGreyOnly();
    void buttonCaption_data();
    void buttonCaption();
};

void TestPictures::sizes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");
    // Every picture of the window also comes drawn at twice the size, for 200 % screens.
    const auto picture = [](const QString& name, int width, int height, bool opaque) {
        QTest::newRow(qPrintable(name)) << picturePath(name) << QSize(width, height) << opaque;
        const QString doubled = name.chopped(4) + QStringLiteral("@2x.png");
        QTest::newRow(qPrintable(doubled))
            << picturePath(doubled) << QSize(2 * width, 2 * height) << opaque;
    };
    picture("background.png", 400, 300, true);
    for (int frame = 0; frame < 12; ++frame)
        picture(QStringLiteral("loader_%1.png").arg(frame, 2, 10, QLatin1Char('0')), 126, 22, true);
    picture("cross_red.png", 32, 32, false);
    picture("cross_dark.png", 32, 32, false);
    picture("btn_quitter.png", 106, 28, false);
    picture("btn_non_merci.png", 132, 28, false);
    picture("btn_rappelez_moi.png", 132, 28, false);
    picture("btn_valider.png", 108, 28, false);
    picture("btn_reessayer.png", 132, 28, false);
    picture("btn_retour.png", 108, 28, false);
    picture("back_arrow.png", 33, 25, false);
    picture("change_user.png", 41, 40, false);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::newRow(qPrintable(QStringLiteral("application icon %1").arg(size)))
            << QStringLiteral(KESTAL_SOURCE_DIR "/assets/icons/%1x%1/fr.orvane.Kestal.png")
                   .arg(size)
            << QSize(size, size) << false;
    for (const char* stem :
         {"commande", "livraison", "retour", "paiement", "compte", "garantie", "installation",
          "facture", "carte", "magasin", "question", "telephone"})
        QTest::newRow(stem) << topicIconPath(QString::fromLatin1(stem)) << QSize(33, 30) << false;
}

// Pictures with alpha have rounded shapes, so their top-left corner is see-through.
void TestPictures::sizes() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, opaque);
    const QImage image = loadPicture(path);
    QCOMPARE(image.size(), size);
    if (opaque)
        QVERIFY(isOpaque(image));
    else
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestPictures::backgroundPixel_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("band left top") << QPoint(10, 2) << red;
    QTest::newRow("band right top") << QPoint(350, 2) << red;
    QTest::newRow("band left bottom") << QPoint(10, 25) << red;
    QTest::newRow("band right bottom") << QPoint(350, 25) << red;
    QTest::newRow("band last column") << QPoint(399, 26) << red;
    QTest::newRow("panel middle") << QPoint(200, 150) << white;
    QTest::newRow("panel near bottom right") << QPoint(380, 270) << white;
    QTest::newRow("panel top right corner") << QPoint(389, 44) << white;
    QTest::newRow("panel bottom left corner") << QPoint(60, 278) << white;
    QTest::newRow("panel bottom right corner") << QPoint(389, 278) << white;
}

void TestPictures::backgroundPixel() {
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QCOMPARE(background().pixelColor(point), colour);
}

void TestPictures::backdropBelowBand_data() {
    QTest::addColumn<QPoint>("point");
    QTest::newRow("under band left") << QPoint(10, 27);
    QTest::newRow("under band middle") << QPoint(200, 27);
    QTest::newRow("under band right") << QPoint(395, 27);
    QTest::newRow("left of panel") << QPoint(40, 150);
    QTest::newRow("right of panel") << QPoint(395, 150);
    QTest::newRow("above panel") << QPoint(200, 40);
}

// Backdrop: a warm grey, neither the band's red nor the panel's white.
void TestPictures::backdropBelowBand() {
    QFETCH(QPoint, point);
    const QColor colour = background().pixelColor(point);
    QVERIFY2(colour != red && colour != white, qPrintable(colour.name()));
    QVERIFY2(colour.red() >= colour.blue() && colour.red() - colour.green() < 30,
             qPrintable(colour.name()));
}

void TestPictures::titleStaysInItsBox() {
    const QImage image = background();
    int whiteInBox = 0;
    for (int y = 6; y <= 19; ++y) {
        for (int x = 96; x <= 294; ++x)
            whiteInBox += image.pixelColor(x, y) == white ? 1 : 0;
        QCOMPARE(image.pixelColor(90, y), red);
        QCOMPARE(image.pixelColor(300, y), red);
    }
    QVERIFY2(whiteInBox > 400, qPrintable(QString::number(whiteInBox)));
    for (int x = 0; x < 400; ++x) {
        QCOMPARE(image.pixelColor(x, 3), red);
        QCOMPARE(image.pixelColor(x, 23), red);
    }
}

void TestPictures::shadowUnderPanel() {
    const QImage image = background();
    for (const int x : {100, 200, 300}) {
        const int shadow = qGray(image.pixel(x, 280));
        const int backdrop = qGray(image.pixel(x, 296));
        QVERIFY2(shadow + 10 < backdrop,
                 qPrintable(QStringLiteral("x %1: %2 vs %3").arg(x).arg(shadow).arg(backdrop)));
    }
}

void TestPictures::loaderBlocks_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("firstLeft");
    QTest::addColumn<int>("secondLeft");
    QTest::newRow("frame 0") << 0 << 4 << 14;
    QTest::newRow("frame 1") << 1 << 14 << 24;
    QTest::newRow("frame 5") << 5 << 54 << 64;
    QTest::newRow("frame 10") << 10 << 104 << 114;
    QTest::newRow("frame 11, wrapped") << 11 << 4 << 114;
}

void TestPictures::loaderBlocks() {
    QFETCH(int, frame);
    QFETCH(int, firstLeft);
    QFETCH(int, secondLeft);
    const QImage image = loaderFrame(frame);
    const std::vector<std::pair<int, int>> expected{{firstLeft, 8}, {secondLeft, 8}};
    QCOMPARE(blockRuns(image), expected);
    for (const int left : {firstLeft, secondLeft}) {
        QVERIFY(qGray(image.pixel(left + 4, loaderRow)) <= 0xAE);
        for (int y = 0; y < 22; ++y) {
            const bool inBlock = y >= 4 && y <= 17;
            const bool dark = qGray(image.pixel(left + 4, y)) < 0xBC && y > 1;
            QCOMPARE(dark, inBlock);
        }
    }
}

void TestPictures::loaderIsGreyOnly() {
    for (int frame = 0; frame < 12; ++frame) {
        const QImage image = loaderFrame(frame);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            }
        QCOMPARE(image.pixelColor(0, 0), QColor(0xC8, 0xC8, 0xC8));
        QCOMPARE(image.pixelColor(125, 21), QColor(0xC8, 0xC8, 0xC8));
        QCOMPARE(image.pixelColor(60, 1), QColor(0x8E, 0x8E, 0x8E));
        QCOMPARE(image.pixelColor(1, 12), QColor(0x8E, 0x8E, 0x8E));
    }
}

void TestPictures::buttonCaption_data() {
    QTest::addColumn<QString>("fileName");
    for (const char* name : {"btn_quitter.png", "btn_non_merci.png", "btn_rappelez_moi.png",
                             "btn_valider.png", "btn_reessayer.png", "btn_retour.png"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A face that failed to load would leave the button blank, so look for solid caption
// letters right of the triangle, and for the triangle itself.
void TestPictures::buttonCaption() {
    QFETCH(QString, fileName);
    const QImage image = loadPicture(picturePath(fileName));
    const QColor captionRed(0xC0, 0x00, 0x11);
    int letterPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 20; x < image.width(); ++x)
            letterPixels += image.pixelColor(x, y) == captionRed ? 1 : 0;
    QVERIFY2(letterPixels > 40, qPrintable(QString::number(letterPixels)));
    QCOMPARE(image.pixelColor(12, 14), red);
    QVERIFY(qGray(image.pixel(image.width() / 2, 2)) > qGray(image.pixel(image.width() / 2, 25)));
}

QTEST_GUILESS_MAIN(TestPictures)
#include "test_pictures.moc"
