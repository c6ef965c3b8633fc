/*
 * Draws the topic pictograms straight onto the caller's painter, in the coordinates of a 33 x 30
 * tile, with most shapes arranged around x 16.5, the tile's middle. Each function sets the pen and
 * brush it needs before using them and leaves them changed, so the functions do not depend on one
 * another but a caller must not expect its own settings back. White details are painted over the
 * red, not cut out of it, which suits a white tile.
 */
#include "pictograms.h"

#include "canvas.h"
#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <initializer_list>
#include <utility>

namespace kestal::draw::pictogram {
namespace {

QPen redStroke(qreal width) {
    return QPen(palette::red, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen whiteStroke(qreal width) {
    return QPen(palette::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath polygon(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    // A polygon added to a path stays open. Filling would close it anyway, but a stroked outline,
    // such as the invoice sheet, would lack its last side.
    path.closeSubpath();
    return path;
}

QPainterPath star(QPointF centre, qreal outer, qreal inner) {
    QPolygonF corners;
    for (int point = 0; point < 10; ++point) {
        const qreal radius = point % 2 == 0 ? outer : inner;
        // Ten corners 36 degrees apart alternate between the two radii, starting at -90 degrees,
        // which is straight up because y grows downwards. For centre (16.5, 15.3) and radii 6.2
        // and 2.6, point 0 is the tip at (16.5, 9.1) and point 1 the notch near (18.0, 13.2).
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * point);
        corners << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

} // namespace

void parcel(QPainter& painter) {
    // Lid and side are the front's top and right edges pushed back by (5, -5). The tape below
    // follows the same shift across the lid, from (14.5, 11) to (19.5, 6), so it seems to bend
    // over the edge.
    painter.fillPath(polygon({{7, 11}, {12, 6}, {27, 6}, {22, 11}}), palette::redLight);
    painter.fillPath(polygon({{22, 11}, {27, 6}, {27, 20}, {22, 25}}), palette::redDark);
    painter.fillRect(QRectF(7, 11, 15, 14), palette::red);
    painter.setPen(whiteStroke(1.6));
    painter.drawLine(QPointF(14.5, 11), QPointF(14.5, 17));
    painter.drawLine(QPointF(14.5, 11), QPointF(19.5, 6));
}

void truck(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawRoundedRect(QRectF(3, 7, 17, 13), 1.5, 1.5);
    // The cab starts at x 21 and the load ends at 20, so a one-unit gap of background parts them.
    painter.fillPath(polygon({{21, 11}, {26, 11}, {30, 15.5}, {30, 20}, {21, 20}}), palette::red);
    painter.fillPath(polygon({{23, 12.5}, {25.5, 12.5}, {28, 15.5}, {23, 15.5}}), palette::white);
    for (const qreal x : {9.0, 24.5}) {
        painter.setBrush(palette::red);
        // The wheels reach up to y 18.6, over the red body that ends at 20; the white outline
        // keeps them apart from it. Pen and brush are set again on each pass because the hub
        // changes both.
        painter.setPen(whiteStroke(1.2));
        painter.drawEllipse(QPointF(x, 22), 3.4, 3.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::white);
        painter.drawEllipse(QPointF(x, 22), 1.1, 1.1);
    }
}

// Turning anticlockwise, its head at the top pointing back to where it started.
void circularArrow(QPainter& painter) {
    const QPointF centre(16.5, 15.5);
    const qreal radius = 8.0;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(redStroke(2.6));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at 178, on the left, and sweeps 258 through the bottom and the right to 436, which is
    // 76 degrees. That end lies near x 18.4, where the arrow head's base at 18.5 covers it, and
    // the gap is left at the upper left.
    painter.drawArc(circle, 178 * 16, 258 * 16);
    const qreal top = centre.y() - radius;
    painter.fillPath(polygon({{12.5, top}, {18.5, top - 4.5}, {18.5, top + 4.5}}), palette::red);
}

void paymentCard(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawRoundedRect(QRectF(4, 7, 25, 17), 2.5, 2.5);
    // The stripe may have square ends because it starts at y 10.5, below the rounded corners,
    // which end at 9.5.
    painter.fillRect(QRectF(4, 10.5, 25, 3.5), palette::redDeep);
    painter.setBrush(palette::white);
    painter.drawRoundedRect(QRectF(7, 17, 6, 4), 1.0, 1.0);
    painter.fillRect(QRectF(16, 18.2, 9, 1.6), palette::white);
}

void person(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawEllipse(QPointF(16.5, 10), 4.8, 4.8);
    QPainterPath shoulders;
    shoulders.moveTo(7.5, 25.5);
    // The head ends at y 14.8 and the shoulders start at 16.5, so a thin gap separates them.
    shoulders.cubicTo(7.5, 18.5, 11, 16.5, 16.5, 16.5);
    shoulders.cubicTo(22, 16.5, 25.5, 18.5, 25.5, 25.5);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
}

void shield(QPainter& painter) {
    QPainterPath outline;
    outline.moveTo(16.5, 4);
    outline.cubicTo(20, 6, 23, 6.5, 26, 6.5);
    outline.cubicTo(26, 17, 23, 22.5, 16.5, 26);
    outline.cubicTo(10, 22.5, 7, 17, 7, 6.5);
    outline.cubicTo(10, 6.5, 13, 6, 16.5, 4);
    painter.fillPath(outline, palette::red);
    painter.setPen(whiteStroke(2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{12, 14.5}, {15.5, 18}, {21.5, 11}}));
}

// An open-jaw spanner lying from bottom left to top right.
void wrench(QPainter& painter) {
    painter.setPen(redStroke(4.2));
    painter.drawLine(QPointF(9, 23), QPointF(18.5, 13.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawEllipse(QPointF(21, 10.5), 6.0, 6.0);
    painter.save();
    painter.translate(23.5, 8);
    painter.rotate(45);
    // The jaw is a white slot as wide as the handle. After the 45 degree turn, local up points to
    // the top right, so the slot runs along the handle's direction and out past the head's circle,
    // which makes the jaw open. It looks like a notch only on a white ground.
    painter.fillRect(QRectF(-2.1, -6, 4.2, 7), palette::white);
    painter.restore();
}

void invoice(QPainter& painter) {
    QPainterPath sheet = polygon({{9, 4}, {20, 4}, {25, 9}, {25, 26}, {9, 26}});
    painter.setPen(redStroke(1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sheet);
    // The fold joins the two ends of the cut corner, (20, 4) and (25, 9), through (20, 9).
    painter.drawPolyline(QPolygonF({{20, 4}, {20, 9}, {25, 9}}));
    painter.setPen(redStroke(1.5));
    painter.drawLine(QPointF(12.5, 9), QPointF(16.5, 9));
    for (const qreal y : {13.5, 17.0, 20.5})
        painter.drawLine(QPointF(12.5, y), QPointF(21.5, y));
}

void loyaltyCard(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawRoundedRect(QRectF(3.5, 6.5, 26, 17), 2.5, 2.5);
    painter.fillPath(star(QPointF(16.5, 15.3), 6.2, 2.6), palette::white);
}

void shopFront(QPainter& painter) {
    painter.setPen(redStroke(1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{8, 13}, {8, 25}, {25, 25}, {25, 13}}));
    painter.fillRect(QRectF(13.5, 17, 6, 8), palette::red);
    painter.setPen(Qt::NoPen);
    for (int stripe = 0; stripe < 4; ++stripe) {
        // Four stripes of 5.5 run from 5.5 to 27.5, centred on 16.5. Each ellipse hangs 2.4 below
        // its stripe as a scallop, and the outer two cover the tops of the walls at y 13, so the
        // awning has to be painted after the walls.
        const qreal left = 5.5 + stripe * 5.5;
        painter.setBrush(stripe % 2 == 0 ? palette::red : palette::redDark);
        painter.drawRect(QRectF(left, 5, 5.5, 6));
        painter.drawEllipse(QRectF(left, 8.2, 5.5, 5.2));
    }
}

void questionMark(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    painter.drawEllipse(QPointF(16.5, 15), 11, 11);
    QPainterPath mark;
    mark.addText(0, 0, boldSans(17.0), QStringLiteral("?"));
    const QRectF box = mark.boundingRect();
    // Centring by the glyph's own box puts the mark in the middle of the disc whichever face
    // boldSans returns.
    painter.fillPath(mark.translated(QPointF(16.5, 15) - box.center()), palette::white);
}

// A handset: a quarter-circle grip with the ear and mouth pieces turned inwards.
void handset(QPainter& painter) {
    const QPointF centre(22.5, 9.5);
    const qreal radius = 13.0;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(palette::red, 4.5, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // The quarter circle runs from the left point (9.5, 9.5) to the bottom point (22.5, 22.5). The
    // flat caps end it there, beneath the two pieces.
    painter.drawArc(circle, 180 * 16, 90 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::red);
    // Each piece reaches 2.2 outwards, nearly flush with the grip's half width of 2.25, and 5.3
    // inwards, so it juts out on the inner side only.
    painter.drawRoundedRect(QRectF(centre.x() - radius - 2.2, centre.y() - 3.5, 7.5, 7), 2.0, 2.0);
    painter.drawRoundedRect(QRectF(centre.x() - 3.5, centre.y() + radius - 5.3, 7, 7.5), 2.0, 2.0);
}

} // namespace kestal::draw::pictogram
