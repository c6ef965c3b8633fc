/*
 * Draws the captioned image buttons, each as a shaded face, a red triangle and a pressed-in
 * caption painted in that order on a transparent canvas. Height, corner and caption margins are
 * shared, so a button is described by its file name, width and caption alone. Sizes are logical
 * pixels; a width of 106 at scale 2 gives an image of 212 x 56 pixels.
 */
#include "palette.h"
#include "pictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestal::draw {
namespace {

constexpr int buttonHeight = 28;
constexpr qreal cornerRadius = 6.0;
constexpr qreal captionLeft = 22.0;
constexpr qreal captionRightMargin = 6.0;
constexpr qreal captionPixelSize = 13.0;

void paintFace(QPainter& painter, int width) {
    // The half-pixel inset puts the centre of the one-pixel outline in the middle of the border
    // pixels. At scale 1 the straight edges then fill whole pixels instead of blurring over two,
    // and nothing is cut off at the canvas edge.
    const QRectF face(0.5, 0.5, width - 1.0, buttonHeight - 1.0);
    QLinearGradient shading(0, 0, 0, buttonHeight);
    shading.setColorAt(0.0, palette::buttonTop);
    shading.setColorAt(1.0, palette::buttonBottom);
    painter.setBrush(shading);
    painter.setPen(QPen(palette::buttonBottom.darker(118), 1.0));
    painter.drawRoundedRect(face, cornerRadius, cornerRadius);
}

void paintTriangle(QPainter& painter) {
    const qreal middle = buttonHeight / 2.0;
    QPainterPath triangle;
    triangle.moveTo(10.0, middle - 4.5);
    triangle.lineTo(16.5, middle);
    triangle.lineTo(10.0, middle + 4.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, palette::red);
}

// The caption is centred in the room right of the triangle, on a light line one pixel
// lower so it looks pressed into the face.
void paintCaption(QPainter& painter, int width, const QString& caption) {
    const QFont font = boldSans(captionPixelSize);
    const QFontMetricsF metrics(font);
    // A width of 106 leaves 78 for the caption. Nothing shrinks or clips a longer one: it would
    // start left of 22 and run towards the triangle, whose tip is at 16.5, so a new caption needs
    // a width that holds it.
    const qreal room = width - captionLeft - captionRightMargin;
    const qreal left = captionLeft + (room - metrics.horizontalAdvance(caption)) / 2.0;
    // Centres the capitals rather than the whole line height. With a cap height of 9 the baseline
    // is 18.5, leaving 9.5 above the capitals and 9.5 below the baseline.
    const qreal baseline = (buttonHeight + metrics.capHeight()) / 2.0;
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawText(QPointF(left, baseline + 1.0), caption);
    painter.setPen(palette::captionRed);
    painter.drawText(QPointF(left, baseline), caption);
}

QImage drawImageButton(int width, const QString& caption, int scale) {
    QImage image = transparentCanvas(width, buttonHeight, scale);
    QPainter painter(&image);
    smoothPainting(painter);
    paintFace(painter, width);
    paintTriangle(painter);
    paintCaption(painter, width, caption);
    return image;
}

} // namespace

Pictures buttonPictures(int scale) {
    struct Button {
        const char* fileName;
        int width;
        QString caption;
    };
    const Button buttons[] = {
        {"btn_quitter.png", 106, QStringLiteral("Quitter")},
        {"btn_non_merci.png", 132, QStringLiteral("Non merci")},
        {"btn_rappelez_moi.png", 132, QStringLiteral("Rappelez-moi !")},
        {"btn_valider.png", 108, QStringLiteral("Valider")},
        {"btn_reessayer.png", 132, QStringLiteral("Réessayer")},
        {"btn_retour.png", 108, QStringLiteral("Retour")},
    };
    Pictures pictures;
    for (const Button& button : buttons)
        pictures.push_back({QString::fromLatin1(button.fileName),
                            drawImageButton(button.width, button.caption, scale)});
    return pictures;
}

} // namespace kestal::draw
