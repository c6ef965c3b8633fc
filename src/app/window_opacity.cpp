#include "app/window_opacity.h"

#include <QStringList>

// The plugins known to implement the opacity of a window. Qt offers no way to ask a plugin,
// and one not listed here merely shows the window without its fade, where one wrongly
// listed would print a warning at every step of it.
bool windowOpacityAdjustable(const QString& platformName) {
    static const QStringList adjustable = {QStringLiteral("xcb"), QStringLiteral("windows"),
                                           QStringLiteral("direct2d"), QStringLiteral("cocoa")};
    return adjustable.contains(platformName);
}
