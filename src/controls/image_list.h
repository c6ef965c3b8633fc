#pragma once

#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QVector>

// A strip of same-sized images from the picture resources. Each image is decoded when it
// is first asked for, so that pictures no screen shows yet cost nothing at start.
class TImageList {
public:
    TImageList(QSize size, const QStringList& resources);
    QSize size() const { return size_; }
    int Count() const { return static_cast<int>(resources_.size()); }
    // Image `index`, or an empty picture when out of range.
    QPixmap GetBitmap(int index) const;

private:
    QSize size_;
    QStringList resources_;
    mutable QVector<QPixmap> images_;
};

// A picture of the resources. On screens of device pixel ratio above 1 its "@2x" variant
// is read instead, where there is one; only the variant that is shown is decoded. Qt takes
// the ratio 2 from the file name, so the picture keeps its size in logical pixels. PNG is
// named so that no other image format is probed.
QPixmap loadPicture(const QString& resource);

// The resource that loadPicture reads for a screen of device pixel ratio `ratio`.
QString pictureVariant(const QString& resource, qreal ratio);
// The size of that picture, read from the file's header without decoding it.
QSize pictureSize(const QString& resource);
