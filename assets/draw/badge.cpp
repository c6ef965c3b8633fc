#include "badge.h"

#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestal::draw {
namespace {

// The badge is designed on a 100 x 80 grid and scaled to the box.
constexpr qreal gridWidth = 100.0;
constexpr qreal gridHeight = 80.0;
constexpr qreal tiltDegrees = -9.0;
constexpr QPointF depth{4.0, 6.5};
const QRectF faceRect{-39.0, -29.0, 78.0, 58.0};

QPainterPath facePath() {
    QPainterPath face;
    face.addRoundedRect(faceRect, 15.0, 15.0);
    return face;
}

// The side is the face swept along the depth vector, so it stays solid at any size.
void paintSide(QPainter& painter, const QPainterPath& face) {
    QPainterPath side;
    constexpr int steps = 24;
    for (int step = 1; step <= steps; ++step)
        side = side.united(face.translated(depth * (static_cast<qreal>(step) / steps)));
    painter.fillPath(side, palette::redDeep);
}

void paintFront(QPainter& painter, const QPainterPath& face) {
    QLinearGradient light(faceRect.topLeft(), faceRect.bottomRight());
    light.setColorAt(0.0, palette::redLight);
    light.setColorAt(0.55, palette::red);
    light.setColorAt(1.0, palette::redDark);
    painter.fillPath(face, light);
    painter.strokePath(face, QPen(QColor(255, 255, 255, 70), 1.2));
}

void paintMonogram(QPainter& painter) {
    QPainterPath ring;
    ring.addEllipse(QPointF(0, 0), 20.0, 21.0);
    ring.addEllipse(QPointF(0, 0), 11.5, 12.5);
    painter.fillPath(ring.translated(1.0, 1.5), QColor(0x50, 0x00, 0x08, 110));
    painter.fillPath(ring, palette::white);
}

// A soft sheen over the upper half of the face suggests a glossy, raised badge.
void paintSheen(QPainter& painter, const QPainterPath& face) {
    QPainterPath sheen;
    sheen.addEllipse(QRectF(-52.0, -62.0, 104.0, 62.0));
    QLinearGradient fade(0, faceRect.top(), 0, 0);
    fade.setColorAt(0.0, QColor(255, 255, 255, 70));
    fade.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillPath(face.intersected(sheen), fade);
}

} // namespace

void paintBadge(QPainter& painter, const QRectF& box) {
    const qreal scale = qMin(box.width() / gridWidth, box.height() / gridHeight);
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-depth / 2.0);
    painter.rotate(tiltDegrees);
    const QPainterPath face = facePath();
    paintSide(painter, face);
    paintFront(painter, face);
    paintMonogram(painter);
    paintSheen(painter, face);
    painter.restore();
}

} // namespace kestal::draw
