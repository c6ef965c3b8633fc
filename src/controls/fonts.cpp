#include "controls/fonts.h"

#include <QApplication>
#include <QFontDatabase>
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

// The faces of the list that are installed, in their order; the whole list when none is.
// Qt answers a face that is not installed with a fontconfig query for its fallbacks (a sort
// of every installed font) before it moves on to the next face of the list, the one it then
// uses: leaving the missing faces out gives the same face without that query.
QStringList installedOf(const QStringList& families) {
    static const QStringList installed = QFontDatabase::families();
    QStringList found;
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            found << family;
    }
    return found.isEmpty() ? families : found;
}

} // namespace

QFont pixelFont(Face face, int pixelHeight, bool bold, bool underline) {
    QFont font;
    font.setFamilies(installedOf(familiesOf(face)));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}
