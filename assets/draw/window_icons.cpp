/*
 * Draws the small pictures used in the window: two crosses, a back arrow and a change-user icon.
 * Each starts as a transparent canvas with a shaded red tile, and white shapes are painted over
 * it. Coordinates are logical pixels of that picture's own canvas, so the scale changes only the
 * number of pixels.
 */
#include "palette.h"
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestal::draw {
namespace {

// Red tiles lit from above, the look shared by the small window pictures.
void paintRedTile(QPainter& painter, const QRectF& tile, qreal radius, const QColor& base) {
    QLinearGradient light(0, tile.top(), 0, tile.bottom());
    light.setColorAt(0.0, base.lighter(125));
    light.setColorAt(1.0, base.darker(112));
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(tile, radius, radius);
}

QPen whiteStroke(qreal width) {
    return QPen(palette::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage drawCross(const QColor& base, int scale) {
    QImage image = transparentCanvas(32, 32, scale);
    QPainter painter(&image);
    smoothPainting(painter);
    paintRedTile(painter, QRectF(1, 1, 30, 30), 6.0, base);
    painter.setPen(whiteStroke(3.5));
    painter.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    painter.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    return image;
}

// Builds a triangle pointing left: the tip is given, and the upright base lies `length` to its
// right, reaching `halfWidth` above and below.
QPainterPath leftArrowHead(QPointF tip, qreal length, qreal halfWidth) {
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() + length, tip.y() - halfWidth);
    head.lineTo(tip.x() + length, tip.y() + halfWidth);
    head.closeSubpath();
    return head;
}

// Shown squeezed to 25 x 17, so the arrow is kept bold.
QImage drawBackArrow(int scale) {
    QImage image = transparentCanvas(33, 25, scale);
    QPainter painter(&image);
    smoothPainting(painter);
    paintRedTile(painter, QRectF(0.5, 0.5, 32, 24), 5.0, palette::red);
    painter.setPen(whiteStroke(4.0));
    // The shaft starts at x 14, inside the head, whose base is at 16, so the two join without a
    // seam. Its round start reaches back to 12, where the head is still wider than the shaft and
    // hides it. The round end at 27 leaves about as much room on the right as the tip at 7 does on
    // the left.
    painter.drawLine(QPointF(14, 12.5), QPointF(25, 12.5));
    painter.fillPath(leftArrowHead(QPointF(7, 12.5), 9.0, 7.0), palette::white);
    return image;
}

void paintPerson(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::white);
    painter.drawEllipse(QPointF(26, 13), 5.5, 5.5);
    QPainterPath shoulders;
    shoulders.moveTo(16, 32);
    shoulders.cubicTo(16, 22, 20, 20.5, 26, 20.5);
    shoulders.cubicTo(32, 20.5, 36, 22, 36, 32);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
}

// A band of the tile's red around the arrow parts it from the body it leaves.
void paintLeavingArrow(QPainter& painter) {
    const QPointF tip(5, 27);
    const QPointF tail(21, 27);
    // The red line is 7 wide under a white one of 3, which leaves 2 of red above and below the
    // shaft. With the round caps it ends at x 25.5 and the shaft at 22.5, so red also shows beyond
    // the tail. It must follow the person and precede the white parts.
    painter.setPen(QPen(palette::red, 7.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 27), tail + QPointF(1, 0));
    painter.setPen(whiteStroke(3.0));
    painter.drawLine(tip + QPointF(5, 0), tail);
    painter.fillPath(leftArrowHead(tip, 7.0, 5.5), palette::white);
}

QImage drawChangeUser(int scale) {
    QImage image = transparentCanvas(41, 40, scale);
    QPainter painter(&image);
    smoothPainting(painter);
    paintRedTile(painter, QRectF(1, 0.5, 39, 39), 8.0, palette::red);
    paintPerson(painter);
    paintLeavingArrow(painter);
    return image;
}

} // namespace

Pictures windowIconPictures(int scale) {
    return {
        {QStringLiteral("cross_red.png"), drawCross(palette::red, scale)},
        {QStringLiteral("cross_dark.png"), drawCross(palette::redDark, scale)},
        {QStringLiteral("back_arrow.png"), drawBackArrow(scale)},
        {QStringLiteral("change_user.png"), drawChangeUser(scale)},
    };
}

} // namespace kestal::draw
