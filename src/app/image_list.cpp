#include "app/image_list.h"

TImageList::TImageList(QSize size, const QStringList& resources) : size_(size) {
    images_.reserve(resources.size());
    for (const QString& resource : resources)
        images_.push_back(QPixmap(resource));
}

QPixmap TImageList::GetBitmap(int index) const {
    if (index < 0 || index >= images_.size())
        return {};
    return images_[index];
}
