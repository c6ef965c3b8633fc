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

// A picture of the resources. PNG is named so that no other image format is probed.
QPixmap LoadPicture(const QString& resource);

// The size of that picture, read from the file's header without decoding it.
QSize PictureSize(const QString& resource);
