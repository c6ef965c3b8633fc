/*
 * Builds the window's 400 x 300 background as one layered picture, measured in logical pixels
 * whatever the scale. Backdrop and glow come first, then the desk scene, the panel's shadow, the
 * white panel, the red band with its title, and last the badge. That order decides what stays
 * visible: the panel hides much of the scene and of its own shadow, and the badge box, reaching x
 * 88.5, overlaps the panel's left edge at x 60.
 */
#include "badge.h"
#include "desk_scene.h"
#include "palette.h"
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kestal::draw {
namespace {

constexpr int width = 400;
constexpr int height = 300;
constexpr int bandHeight = 27;
const QRect panel{60, 44, 330, 235};
const QRectF titleBox{96.0, 6.0, 199.0, 14.0};
const QRectF badgeBox{2.5, 33.5, 86.0, 66.0};

void paintBackdrop(QPainter& painter) {
    painter.fillRect(0, 0, width, height, palette::backdrop);
    QRadialGradient glow(QPointF(0, height), 290.0);
    glow.setColorAt(0.0, palette::backdropLight);
    glow.setColorAt(1.0, QColor(palette::backdrop.red(), palette::backdrop.green(),
                                palette::backdrop.blue(), 0));
    painter.fillRect(0, bandHeight, width, height - bandHeight, glow);
}

// Stacked translucent outlines fade out from the panel's edge like a blurred shadow.
void paintPanelShadow(QPainter& painter) {
    // The core sits lower than the panel: x 64 to 386 and y 50 to 284, against 60 to 390 and 44 to
    // 279. Layer 6 widens it to 58 to 392 and 44 to 290, so the shadow shows 2 pixels at each
    // side, 11 below and none above.
    const QRectF core(panel.left() + 4.0, panel.top() + 6.0, panel.width() - 8.0,
                      panel.height() - 1.0);
    painter.setPen(Qt::NoPen);
    constexpr int layers = 6;
    for (int layer = layers; layer >= 0; --layer) {
        painter.setBrush(QColor(0x40, 0x36, 0x30, 16));
        const QRectF spread = core.adjusted(-layer, -layer, layer, layer);
        painter.drawRoundedRect(spread, 3.0 + layer, 3.0 + layer);
    }
}

void paintBand(QPainter& painter) {
    painter.fillRect(0, 0, width, bandHeight, palette::red);
}

// The title's outline is fitted to its box so the lettering lands where the window's
// controls expect it, whichever face drew it.
void paintTitle(QPainter& painter) {
    QPainterPath title;
    title.addText(0, 0, boldSans(20.0), QStringLiteral("APPLICATION KESTAL"));
    const QRectF natural = title.boundingRect();
    QTransform fit;
    // QTransform applies the last call first: the outline moves to the origin, is stretched on
    // each axis separately, then lands at the box's corner.
    fit.translate(titleBox.left(), titleBox.top());
    fit.scale(titleBox.width() / natural.width(), titleBox.height() / natural.height());
    fit.translate(-natural.left(), -natural.top());
    painter.fillPath(fit.map(title), palette::white);
}

QImage drawBackground(int scale) {
    QImage image = opaqueCanvas(width, height, palette::backdrop, scale);
    QPainter painter(&image);
    smoothPainting(painter);
    paintBackdrop(painter);
    paintDeskScene(painter);
    paintPanelShadow(painter);
    painter.fillRect(panel, palette::white);
    paintBand(painter);
    paintTitle(painter);
    paintBadge(painter, badgeBox);
    return image;
}

} // namespace

Pictures backgroundPictures(int scale) {
    return {{QStringLiteral("background.png"), drawBackground(scale)}};
}

} // namespace kestal::draw
