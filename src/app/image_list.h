#pragma once

#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QVector>

// A strip of same-sized images, loaded from the picture resources.
class TImageList {
public:
    TImageList(QSize size, const QStringList& resources);
    QSize size() const { return size_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Image `index`, or an empty picture of the strip's size when out of range.
    QPixmap GetBitmap(int index) const;

private:
    QSize size_;
    QVector<QPixmap> images_;
};
