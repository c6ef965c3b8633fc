#include "screenshots/window_driver.h"

#include "service/worker/calls_running.h"
#include "window/form1.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTextStream>

namespace kestal::screenshots {
namespace {

constexpr int SettleTimeout = 30000;
constexpr int BoxMargin = 16;
constexpr int TitleHeight = 24;
const QColor Desktop(0x3C, 0x41, 0x46);
const QColor FrameColour(0x5A, 0x5F, 0x66);

// The offscreen platform draws no window frames; a plain one with the box's title shows
// the box as the window of its own that it is.
// Pictures made here have the screen's device pixel ratio, as the grabbed windows do.
QPixmap canvas(QSize logicalSize) {
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap picture(logicalSize * ratio);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QPixmap framed(QWidget& box) {
    const QPixmap content = box.grab();
    const QSize contentSize = content.deviceIndependentSize().toSize();
    QPixmap picture = canvas({contentSize.width() + 2, contentSize.height() + TitleHeight + 1});
    picture.fill(FrameColour);
    QPainter painter(&picture);
    painter.drawPixmap(1, TitleHeight, content);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, contentSize.width() + 2, TitleHeight), Qt::AlignCenter,
                     box.windowTitle());
    return picture;
}

} // namespace

void WindowDriver::waitFor(const QString& what, const std::function<bool()>& settled) {
    if (!QTest::qWaitFor([&] { return settled() && !callsRunning(); }, SettleTimeout))
        throw TourError("timed out waiting for: " + what.toStdString());
}

void WindowDriver::click(QWidget* control) {
    if (!TForm1::visible(control))
        throw TourError("not shown, cannot click: " + control->objectName().toStdString());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

void WindowDriver::type(QWidget* field, const QString& text) {
    QTest::keyClicks(field, text);
}

void WindowDriver::pointAt(QWidget* control) {
    QTest::mouseMove(control, control->rect().center());
}

void WindowDriver::saveWindow(TForm1& form, const QString& name) const {
    save(form.grab(), name);
}

// Both are drawn where they stand on the screen, on a plain desktop a little larger than
// the two together.
void WindowDriver::saveWindowWithBox(TForm1& form, QMessageBox& box, const QString& name) const {
    const QRect window(form.mapToGlobal(QPoint(0, 0)), form.size());
    const QPixmap boxPicture = framed(box);
    const QRect dialog(box.mapToGlobal(QPoint(-1, -TitleHeight)),
                       boxPicture.deviceIndependentSize().toSize());
    const QRect area = window.united(dialog).adjusted(-BoxMargin, -BoxMargin, BoxMargin, BoxMargin);
    QPixmap picture = canvas(area.size());
    picture.fill(Desktop);
    QPainter painter(&picture);
    painter.drawPixmap(window.topLeft() - area.topLeft(), form.grab());
    painter.drawPixmap(dialog.topLeft() - area.topLeft(), boxPicture);
    painter.end();
    save(picture, name);
}

// Pictures of a scaled screen are kept beside the others, named after the scale.
void WindowDriver::save(const QPixmap& picture, const QString& name) const {
    const int percent = qRound(picture.devicePixelRatio() * 100);
    const QString scale =
        percent == 100 ? QString() : QStringLiteral("_at_%1_percent").arg(percent);
    const QString path = outputDir_ + '/' + name + scale + ".png";
    if (!picture.save(path, "PNG"))
        throw TourError("cannot write " + path.toStdString());
    QTextStream(stdout) << path << '\n';
}

} // namespace kestal::screenshots
