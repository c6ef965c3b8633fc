/*
 * Resolves PNG resources to the variant that fits the screen ratio and decodes them on demand; the
 * list keeps each result in a slot at the same index as its name.
 */
#include "controls/image_list.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

TImageList::TImageList(QSize size, const QStringList& resources)
    : size_(size), resources_(resources), images_(resources.size()) {}

QPixmap TImageList::GetBitmap(int index) const {
    if (index < 0 || index >= resources_.size())
        return {};
    // A load that fails leaves the slot null, so the next request tries the resource again.
    if (images_[index].isNull())
        images_[index] = loadPicture(resources_[index]);
    return images_[index];
}

QString pictureVariant(const QString& resource, qreal ratio) {
    if (ratio <= 1.0 || !resource.endsWith(QLatin1String(".png")))
        return resource;
    const QString doubled = resource.chopped(4) + QStringLiteral("@2x.png");
    return QFile::exists(doubled) ? doubled : resource;
}

// The highest ratio of all screens: a window moved to the sharper screen stays sharp.
QPixmap loadPicture(const QString& resource) {
    return QPixmap(pictureVariant(resource, qGuiApp->devicePixelRatio()), "PNG");
}

QSize pictureSize(const QString& resource) {
    return QImageReader(resource, "PNG").size();
}
