#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace kestal::draw {
namespace {

constexpr int frameWidth = 126;
constexpr int frameHeight = 22;
constexpr int frameCount = 12;
constexpr int blockWidth = 8;
constexpr int blockHeight = 14;
constexpr int blockTop = 4;
constexpr int blockStep = 10;
constexpr int firstBlockLeft = 4;
constexpr int lastBlockLeft = 114;

QColor grey(int level) {
    return QColor(level, level, level);
}

// The track is lightest along its edges so the bar reads as a groove. Whole logical pixels
// are filled, so the groove's lines stay sharp at any scale.
void paintTrack(QPainter& painter) {
    const int top = 2;
    const int bottom = frameHeight - 2;
    const double middle = (top + bottom) / 2.0;
    for (int y = top; y <= bottom; ++y) {
        const double edgeness = std::abs(y - middle) / (middle - top);
        const QColor shade = grey(0xC2 + qRound((0xD0 - 0xC2) * edgeness));
        painter.fillRect(QRect(2, y, frameWidth - 3, 1), shade);
    }
    const QColor rim = grey(0x8E);
    painter.fillRect(QRect(1, 1, frameWidth - 2, 1), rim);
    painter.fillRect(QRect(1, 1, 1, frameHeight - 2), rim);
}

void paintBlock(QPainter& painter, int left) {
    QLinearGradient shading(left, 0, left + blockWidth, 0);
    shading.setColorAt(0.0, grey(0xB8));
    shading.setColorAt(0.5, grey(0xAA));
    shading.setColorAt(1.0, grey(0xB8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shading);
    painter.drawRoundedRect(QRectF(left, blockTop, blockWidth, blockHeight), 2.0, 2.0);
}

// The pair steps right by one block each frame; in the last frame the front block has
// wrapped round to the start while the rear one reaches the end.
std::pair<int, int> blockLefts(int frame) {
    if (frame == frameCount - 1)
        return {firstBlockLeft, lastBlockLeft};
    const int left = firstBlockLeft + blockStep * frame;
    return {left, left + blockStep};
}

QImage drawLoaderFrame(int frame, int scale) {
    QImage image = opaqueCanvas(frameWidth, frameHeight, grey(0xC8), scale);
    QPainter painter(&image);
    paintTrack(painter);
    smoothPainting(painter);
    const auto [rear, front] = blockLefts(frame);
    paintBlock(painter, rear);
    paintBlock(painter, front);
    return image;
}

} // namespace

Pictures loaderPictures(int scale) {
    Pictures pictures;
    for (int frame = 0; frame < frameCount; ++frame) {
        const QString name = QStringLiteral("loader_%1.png").arg(frame, 2, 10, QLatin1Char('0'));
        pictures.push_back({name, drawLoaderFrame(frame, scale)});
    }
    return pictures;
}

} // namespace kestal::draw
