// The window at the scale its screen has (ctest runs it at 100, 125, 150, 175 and 200 %):
// the frames of the fields are as wide on every side, and the message boxes show their
// pictures drawn for that scale, pixel for pixel.
#include "screens/dialog_icon.h"
#include "support/client_fixture.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <functional>

using kestal::test::TempConfigDir;

namespace {

qreal ratio() {
    return qApp->devicePixelRatio();
}

// One layout pixel rounded down to whole device pixels, and at least one.
int outlineWidth() {
    return std::max(1, int(std::floor(ratio())));
}

bool dark(QRgb pixel) {
    return qGray(pixel) < 0x80;
}

// The dark pixels in a row of device pixels across an edge, from `from` on by `step`.
int darkRun(const QImage& shot, QPoint from, QPoint step, int count) {
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (dark(shot.pixel(from + step * i)))
            ++found;
    return found;
}

struct Outline {
    int left, right, top, bottom;
};

// The outline of a frame at `place` (layout pixels), across each edge at its middle: 3
// device pixels either side of where the edge falls, room for the widest outline (2) and no
// more: the e-mail label's colon ends 4 device pixels before its frame at 150 %.
Outline outlineOf(const QImage& shot, const QRect& place) {
    const qreal r = ratio();
    const int middleY = int((place.top() + place.height() / 2.0) * r);
    const int middleX = int((place.left() + place.width() / 2.0) * r);
    const int left = int(place.left() * r);
    const int right = int((place.left() + place.width()) * r);
    const int top = int(place.top() * r);
    const int bottom = int((place.top() + place.height()) * r);
    return {darkRun(shot, {left - 3, middleY}, {1, 0}, 7),
            darkRun(shot, {right - 3, middleY}, {1, 0}, 7),
            darkRun(shot, {middleX, top - 3}, {0, 1}, 7),
            darkRun(shot, {middleX, bottom - 3}, {0, 1}, 7)};
}

// What the message box that `open` shows holds, taken while it is up; then it is closed.
struct ShownBox {
    int icon = 0;
    QPixmap picture;    // the picture of its icon label
    QImage shot;        // the box, at the screen's scale
    QRect pictureLabel; // its label's place in the box
};

ShownBox whileShown(const std::function<void()>& open) {
    ShownBox shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        shown.icon = int(box->icon());
        for (auto* label : box->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) {
                shown.picture = label->pixmap();
                shown.pictureLabel = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            }
        shown.shot = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
            shown.shot.save(QString("%1/box_%2_at_%3.png")
                                .arg(qEnvironmentVariable("KESTAL_SCREENSHOTS"))
                                .arg(shown.icon)
                                .arg(ratio()));
        box->reject();
    });
    poll.start(10);
    open();
    return shown;
}

// Whether the shot shows the picture unscaled somewhere on its label: each pixel as the
// picture's over the box's background, within the rounding of blending.
bool shownPixelForPixel(const ShownBox& box) {
    QImage flat(box.picture.size(), QImage::Format_ARGB32_Premultiplied);
    flat.fill(box.shot.pixel(box.shot.width() - 1, box.shot.height() / 2));
    {
        QPainter painter(&flat);
        QImage picture = box.picture.toImage();
        picture.setDevicePixelRatio(1); // device pixel for device pixel
        painter.drawImage(0, 0, picture);
    }
    flat = flat.convertToFormat(QImage::Format_ARGB32);
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QRect label(QPointF(QPointF(box.pictureLabel.topLeft()) * ratio()).toPoint(),
                      (QSizeF(box.pictureLabel.size()) * ratio()).toSize());
    const QPoint at = label.topLeft();
    for (int dy = -1; dy <= label.height() - flat.height() + 1; ++dy)
        for (int dx = -1; dx <= label.width() - flat.width() + 1; ++dx) {
            bool same = true;
            for (int y = 0; y < flat.height() && same; ++y)
                for (int x = 0; x < flat.width() && same; ++x) {
                    const QPoint p = at + QPoint(dx + x, dy + y);
                    same = box.shot.rect().contains(p) && near(box.shot.pixel(p), flat.pixel(x, y));
                }
            if (same)
                return true;
        }
    return false;
}

} // namespace

class TestDevicePixels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo() << "device pixel ratio" << ratio(); }

    void fieldFramesEvenOnEverySide_data() {
        QTest::addColumn<QString>("frame");
        QTest::newRow("e-mail") << "Shape1";
        QTest::newRow("password") << "Shape2";
    }
    void fieldFramesEvenOnEverySide() {
        QFETCH(QString, frame);
        TempConfigDir dir;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shot.size(), (QSizeF(400, 300) * ratio()).toSize());
        if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
            shot.save(QString("%1/login_at_%2.png")
                          .arg(qEnvironmentVariable("KESTAL_SCREENSHOTS"))
                          .arg(ratio()));
        auto* shape = form.findChild<QWidget*>(frame);
        const Outline outline = outlineOf(shot, shape->geometry());
        const QString seen = QString("left %1, right %2, top %3, bottom %4")
                                 .arg(outline.left)
                                 .arg(outline.right)
                                 .arg(outline.top)
                                 .arg(outline.bottom);
        const int wanted = outlineWidth();
        QVERIFY2(outline.left == wanted && outline.right == wanted && outline.top == wanted &&
                     outline.bottom == wanted,
                 qPrintable(seen));
    }

    void dialogPicturesForTheScale_data() {
        QTest::addColumn<int>("icon");
        QTest::newRow("error box") << int(QMessageBox::Critical);
        QTest::newRow("question") << int(QMessageBox::Information);
    }
    void dialogPicturesForTheScale() {
        QFETCH(int, icon);
        TempConfigDir dir;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const ShownBox box = whileShown([&] {
            if (icon == QMessageBox::Critical) {
                // The password reset with a blank address.
                form.MDPOubliClick();
                form.ForgetPasswordButtonClick();
            } else {
                form.MyMessageDialog("Une nouvelle version est disponible !",
                                     QMessageBox::Information, {QMessageBox::Yes, QMessageBox::No},
                                     {"Oui", "Non"});
            }
        });
        QCOMPARE(box.icon, icon);
        QVERIFY(!box.picture.isNull());
        // Drawn at the screen's scale, 32 layout pixels a side, as at 100 %.
        QCOMPARE(box.picture.devicePixelRatio(), ratio());
        QCOMPARE(box.picture.size(), (QSizeF(32, 32) * ratio()).toSize());
        QCOMPARE(box.picture.toImage(), dialogIcon(QMessageBox::Icon(icon), ratio()).toImage());
        QVERIFY(shownPixelForPixel(box));
    }
};

QTEST_MAIN(TestDevicePixels)
#include "test_device_pixels.moc"
