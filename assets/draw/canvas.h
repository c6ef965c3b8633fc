#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

class QDir;
class QPainter;

namespace kestal::draw {

// A drawn picture and the file name it is written under.
struct NamedPicture {
    QString fileName;
    QImage image;
};

using Pictures = std::vector<NamedPicture>;

QImage opaqueCanvas(int width, int height, const QColor& fill);
QImage transparentCanvas(int width, int height);

// Every picture is drawn antialiased; small ones would look jagged otherwise.
void smoothPainting(QPainter& painter);

// Bold sans-serif from the fonts every install has, so redrawing gives the same letters
// on any machine. Throws when neither face is present.
QFont boldSans(qreal pixelSize);

// Throws when the file cannot be written, so a half-finished redraw never goes unnoticed.
void writePictures(const Pictures& pictures, const QDir& folder);

} // namespace kestal::draw
