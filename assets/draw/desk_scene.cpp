/*
 * Paints the desk scene from plain shapes at fixed coordinates of the background, whose bottom
 * edge is y 300. The parts are laid down from back to front: desk, computer, torso, arm with
 * mouse, then head. Some shapes run past the left edge or under the panel and rely on being cut
 * off or covered there, so moving the panel changes what is seen of them.
 */
#include "desk_scene.h"

#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestal::draw {
namespace {

const QColor skin{0xE8, 0xB8, 0x96};
const QColor skinShade{0xC9, 0x93, 0x72};
const QColor hair{0x3B, 0x2A, 0x20};
const QColor deskTop{0xEF, 0xEA, 0xE4};
const QColor deskEdge{0xC9, 0xC0, 0xB7};
const QColor computerWhite{0xFA, 0xFA, 0xFA};
const QColor computerEdge{0xBF, 0xBA, 0xB5};
const QColor screenBlue{0x9C, 0xBE, 0xD8};

void paintDesk(QPainter& painter) {
    QPainterPath top;
    top.moveTo(18, 268);
    top.lineTo(110, 262);
    top.lineTo(110, 290);
    top.lineTo(30, 292);
    top.closeSubpath();
    painter.fillPath(top, deskTop);
    painter.fillRect(QRectF(30, 292, 80, 8), deskEdge);
}

void paintComputer(QPainter& painter) {
    QPainterPath foot;
    foot.moveTo(54, 266);
    foot.lineTo(80, 264);
    foot.lineTo(74, 256);
    foot.lineTo(62, 257);
    foot.closeSubpath();
    painter.fillPath(foot, computerEdge);
    // Foot and post are painted before the body, which then hides the post's upper end. The post
    // starts at y 240, while the body's lower edge runs from 250 on the left to 246 on the right.
    painter.fillRect(QRectF(63, 240, 9, 18), computerEdge);

    QPainterPath body;
    body.moveTo(34, 196);
    body.lineTo(104, 188);
    body.lineTo(104, 246);
    body.lineTo(34, 250);
    body.closeSubpath();
    painter.fillPath(body, computerWhite);
    painter.strokePath(body, QPen(computerEdge, 1.0));

    QPainterPath screen;
    // The screen is inset by 4 at the sides and about as much at the top, but by 10 to 11 at the
    // bottom, which leaves the chin of an all-in-one computer.
    screen.moveTo(38, 200);
    screen.lineTo(100, 193);
    screen.lineTo(100, 236);
    screen.lineTo(38, 239);
    screen.closeSubpath();
    QLinearGradient glass(38, 200, 70, 239);
    glass.setColorAt(0.0, screenBlue.lighter(118));
    glass.setColorAt(1.0, screenBlue);
    painter.fillPath(screen, glass);
}

void paintTorso(QPainter& painter) {
    QPainterPath shirt;
    // The left side lies at negative x, so the canvas edge cuts the shoulder off.
    shirt.moveTo(-6, 300);
    shirt.cubicTo(-8, 262, -2, 238, 14, 234);
    shirt.lineTo(24, 234);
    shirt.cubicTo(36, 238, 40, 256, 38, 300);
    shirt.closeSubpath();
    QLinearGradient fold(0, 234, 40, 300);
    fold.setColorAt(0.0, palette::redLight);
    fold.setColorAt(1.0, palette::redDark);
    painter.fillPath(shirt, fold);
    // The neck overlaps the collar at y 234 by one pixel so that no gap shows between them.
    painter.fillRect(QRectF(14, 228, 8, 7), skinShade);
}

// Seen in profile, turned towards the screen on his right.
void paintHead(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin);
    painter.drawEllipse(QPointF(19, 216), 9.5, 11.5);
    // The nose: its ellipse reaches x 30.3, just beyond the face's edge at 28.5.
    painter.drawEllipse(QPointF(28.3, 218), 2.0, 2.4);
    QPainterPath cut;
    cut.moveTo(9, 218);
    cut.cubicTo(7, 200, 28, 198, 29, 210);
    cut.cubicTo(24, 207, 19, 208, 16, 212);
    cut.lineTo(14, 222);
    cut.closeSubpath();
    painter.fillPath(cut, hair);
    // The ear straddles the hair's front edge, so it has to follow the hair or it would be half
    // covered.
    painter.setBrush(skinShade);
    painter.drawEllipse(QPointF(15, 218), 2.0, 3.0);
}

// The arm reaches forward under the panel; only the hand and the mouse show below it.
void paintArmAndMouse(QPainter& painter) {
    QPainterPath sleeve;
    sleeve.moveTo(26, 246);
    sleeve.cubicTo(38, 262, 50, 276, 63, 283);
    painter.strokePath(sleeve, QPen(palette::red, 10.0, Qt::SolidLine, Qt::RoundCap));
    painter.setPen(QPen(QColor(0x8A, 0x85, 0x80), 0.8));
    painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
    painter.drawEllipse(QRectF(71, 284, 16, 9));
    painter.setPen(Qt::NoPen);
    // The hand comes after the mouse because it rests on it: it spans x 64 to 77, the mouse 71 to
    // 87. Both start below the panel's bottom edge at y 279.
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(64, 281.5, 13, 7));
    painter.setBrush(skinShade);
    painter.drawEllipse(QRectF(73, 284, 5, 3.5));
}

} // namespace

void paintDeskScene(QPainter& painter) {
    // The helpers leave their own pen and brush behind; save and restore keep those from reaching
    // the caller's later painting.
    painter.save();
    paintDesk(painter);
    paintComputer(painter);
    paintTorso(painter);
    paintArmAndMouse(painter);
    paintHead(painter);
    painter.restore();
}

} // namespace kestal::draw
