#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

class QDir;
class QPainter;

namespace kestal::draw {

// A drawn picture and the file name it is written under. A picture drawn at scale 2 for
// screens of device pixel ratio 2 is written with "@2x" before the extension, the name
// under which Qt loads it at that ratio.
struct NamedPicture {
    QString fileName;
    QImage image;
};

using Pictures = std::vector<NamedPicture>;

// Canvases of `width` x `height` logical pixels; at `scale` 2 they hold twice as many
// pixels each way and a painter on them still draws in logical pixels.
QImage opaqueCanvas(int width, int height, const QColor& fill, int scale);
QImage transparentCanvas(int width, int height, int scale);

// Every picture is drawn antialiased; small ones would look jagged otherwise.
void smoothPainting(QPainter& painter);

// Bold sans-serif from the fonts every install has, so redrawing gives the same letters
// on any machine. Throws when neither face is present.
QFont boldSans(qreal pixelSize);

// Throws when the file cannot be written, so a half-finished redraw never goes unnoticed.
// File names may hold sub-folders; they are made as needed.
void writePictures(const Pictures& pictures, const QDir& folder);

} // namespace kestal::draw
