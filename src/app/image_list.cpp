#include "app/image_list.h"

#include <QImageReader>

TImageList::TImageList(QSize size, const QStringList& resources)
    : size_(size), resources_(resources), images_(resources.size()) {}

QPixmap TImageList::GetBitmap(int index) const {
    if (index < 0 || index >= resources_.size())
        return {};
    if (images_[index].isNull())
        images_[index] = LoadPicture(resources_[index]);
    return images_[index];
}

QPixmap LoadPicture(const QString& resource) {
    return QPixmap(resource, "PNG");
}

QSize PictureSize(const QString& resource) {
    return QImageReader(resource, "PNG").size();
}
