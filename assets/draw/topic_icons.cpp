/*
 * Produces the topic icons by pairing each file stem with the pictogram function that draws it.
 * For each pair a fresh transparent canvas gets the white tile first and the pictogram on top, at
 * scale 1 only. Since every icon has its own painter, the pen and brush one pictogram leaves
 * behind cannot affect the next.
 */
#include "pictograms.h"
#include "pictures.h"

#include <QPainter>

namespace kestal::draw {
namespace {

constexpr int iconWidth = 33;
constexpr int iconHeight = 30;

// A white tile with a faint rim keeps the pictogram readable on any menu colour.
void paintTile(QPainter& painter) {
    painter.setPen(QPen(QColor(0xDD, 0xD6, 0xD0), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 0.5, iconWidth - 1.0, iconHeight - 1.0), 5.0, 5.0);
}

QImage drawTopicIcon(void (*paintPictogram)(QPainter&)) {
    QImage image = transparentCanvas(iconWidth, iconHeight, 1);
    QPainter painter(&image);
    smoothPainting(painter);
    paintTile(painter);
    paintPictogram(painter);
    return image;
}

} // namespace

Pictures topicIconPictures() {
    struct Topic {
        const char* stem;
        void (*paint)(QPainter&);
    };
    const Topic topics[] = {
        {"commande", pictogram::parcel},       {"livraison", pictogram::truck},
        {"retour", pictogram::circularArrow},  {"paiement", pictogram::paymentCard},
        {"compte", pictogram::person},         {"garantie", pictogram::shield},
        {"installation", pictogram::wrench},   {"facture", pictogram::invoice},
        {"carte", pictogram::loyaltyCard},     {"magasin", pictogram::shopFront},
        {"question", pictogram::questionMark}, {"telephone", pictogram::handset},
    };
    Pictures pictures;
    for (const Topic& topic : topics)
        pictures.push_back({QString::fromLatin1(topic.stem) + QStringLiteral("_33x30.png"),
                            drawTopicIcon(topic.paint)});
    return pictures;
}

} // namespace kestal::draw
