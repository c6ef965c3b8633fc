#include "app/fonts.h"

#include <QApplication>
#include <QStringList>

namespace {

QStringList familiesOf(Face face) {
    switch (face) {
    case Face::Tahoma:
        return {"Tahoma", "Liberation Sans", "DejaVu Sans"};
    case Face::Arial:
        return {"Arial", "Liberation Sans", "DejaVu Sans"};
    case Face::Verdana:
        return {"Verdana", "DejaVu Sans", "Liberation Sans"};
    case Face::SystemDefault:
        break;
    }
    return {QApplication::font().family()};
}

} // namespace

QFont PixelFont(Face face, int pixelHeight, bool bold, bool underline) {
    QFont font;
    font.setFamilies(familiesOf(face));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}
