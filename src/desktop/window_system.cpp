#include "desktop/window_system.h"

#include <QGuiApplication>
#include <QStringList>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

bool pointerCanBePolled(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool windowOpacityAdjustable(const QString& platformName) {
    static const QStringList adjustable = {QStringLiteral("xcb"), QStringLiteral("windows"),
                                           QStringLiteral("direct2d"), QStringLiteral("cocoa")};
    return adjustable.contains(platformName);
}

// Qt's X11 plugin writes the request into xcb's output buffer and sends that buffer when
// its event loop next wakes for something else, which may be seconds later (the whole
// version check): the steps of a fade then reach the compositor together.
void sendWindowSystemRequests() {
#if QT_CONFIG(xcb)
    // The offscreen plugin answers for the interface too: only the X11 plugin's connection
    // carries the window's requests.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr)
        xcb_flush(x11->connection());
#endif
}

bool windowsAreStacked(const QString& platformName) {
    return platformName != QLatin1String("offscreen") &&
           !platformName.startsWith(QLatin1String("minimal"));
}
