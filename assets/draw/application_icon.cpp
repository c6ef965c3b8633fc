#include "badge.h"
#include "pictures.h"

#include <QPainter>

namespace kestal::draw {
namespace {

// The badge on a transparent square, at the place it takes in the 256-pixel design.
QImage drawApplicationIcon(int size) {
    QImage image = transparentCanvas(size, size, 1);
    QPainter painter(&image);
    smoothPainting(painter);
    const qreal unit = size / 256.0;
    paintBadge(painter, QRectF(6 * unit, 30 * unit, 244 * unit, 195 * unit));
    return image;
}

} // namespace

// The icon of the window, the menu entry and the software centres at the sizes of the icon
// theme (installed as hicolor/<size>/apps/fr.orvane.Kestal.png).
std::vector<QImage> windowsIconSizes() {
    std::vector<QImage> sizes;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256})
        sizes.push_back(drawApplicationIcon(size));
    return sizes;
}

Pictures applicationIconPictures() {
    Pictures pictures;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        pictures.push_back({QStringLiteral("icons/%1x%1/fr.orvane.Kestal.png").arg(size),
                            drawApplicationIcon(size)});
    return pictures;
}

} // namespace kestal::draw
