/*
 * Holds what the drawing code shares: canvases that carry their scale as device pixel ratio, the
 * painter hints, the font choice and the writing of finished pictures. The ratio set when a canvas
 * is made travels with the image, and the writer reads it back to choose the file name, so callers
 * never pass the scale twice.
 */
#include "canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QPainter>
#include <stdexcept>

namespace kestal::draw {

QImage opaqueCanvas(int width, int height, const QColor& fill, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

QImage transparentCanvas(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has uninitialised pixels, so it must be filled before anything translucent or
    // antialiased is blended onto it.
    image.fill(Qt::transparent);
    return image;
}

namespace {

QString scaledFileName(const QString& fileName, qreal scale) {
    if (scale == 1.0)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf('.');
    return fileName.left(dot) + QStringLiteral("@%1x").arg(qRound(scale)) + fileName.mid(dot);
}

} // namespace

void smoothPainting(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

QFont boldSans(qreal pixelSize) {
    for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(qRound(pixelSize));
        font.setBold(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Qt silently substitutes another font for a missing family. QFontInfo reports the face
        // really matched, so a differing name means this family is absent and the next is tried.
        if (QFontInfo(font).family() == font.family())
            return font;
    }
    throw std::runtime_error("neither Liberation Sans nor DejaVu Sans is installed");
}

void writePictures(const Pictures& pictures, const QDir& folder) {
    if (!folder.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create " + folder.path().toStdString());
    for (const NamedPicture& picture : pictures) {
        const QString path =
            folder.filePath(scaledFileName(picture.fileName, picture.image.devicePixelRatio()));
        // File names may carry folders of their own, which the mkpath above does not create.
        if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot create the folder of " + path.toStdString());
        const QImage image = picture.image.hasAlphaChannel()
                                 ? picture.image.convertToFormat(QImage::Format_ARGB32)
                                 : picture.image;
        if (!image.save(path, "PNG"))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

} // namespace kestal::draw
