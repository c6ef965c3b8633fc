/*
 * Packs pictures into one icon file: a 6-byte header, a 16-byte entry per picture, then the PNG
 * data in the same order. Entries and PNG data grow side by side in two byte arrays, because an
 * entry holds the length and file offset of its picture, and both are written together at the end.
 * A failure to encode, open or write throws.
 */
#include "icon_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace kestal::draw {
namespace {

void append16(QByteArray& bytes, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void append32(QByteArray& bytes, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode an icon picture");
    return png;
}

} // namespace

void writeIconFile(const std::vector<QImage>& sizes, const QString& path) {
    constexpr quint32 HeaderBytes = 6;
    constexpr quint32 EntryBytes = 16;
    QByteArray header;
    append16(header, 0); // reserved
    append16(header, 1); // an icon, not a cursor
    append16(header, quint16(sizes.size()));
    QByteArray pictures;
    // Picture data starts right after the last entry: with 8 pictures, at 6 + 16 * 8 = 134.
    const quint32 firstPicture = HeaderBytes + EntryBytes * quint32(sizes.size());
    for (const QImage& image : sizes) {
        const QByteArray png = pngOf(image);
        // A side of 256 is written as 0.
        header.append(char(image.width() % 256));
        header.append(char(image.height() % 256));
        header.append('\0');  // no palette
        header.append('\0');  // reserved
        append16(header, 1);  // colour planes
        append16(header, 32); // bits per pixel
        append32(header, quint32(png.size()));
        // Taken before this PNG is appended, so the size so far is where it will begin.
        append32(header, firstPicture + quint32(pictures.size()));
        pictures.append(png);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(header + pictures) != header.size() + pictures.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace kestal::draw
