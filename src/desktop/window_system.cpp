#include "desktop/window_system.h"

#include <QStringList>

bool pointerCanBePolled(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool windowOpacityAdjustable(const QString& platformName) {
    static const QStringList adjustable = {QStringLiteral("xcb"), QStringLiteral("windows"),
                                           QStringLiteral("direct2d"), QStringLiteral("cocoa")};
    return adjustable.contains(platformName);
}

bool windowsAreStacked(const QString& platformName) {
    return platformName != QLatin1String("offscreen") &&
           !platformName.startsWith(QLatin1String("minimal"));
}
