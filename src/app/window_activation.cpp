// The running window brought to the front for a later start of the program.
#include "app/activation_request.h"
#include "app/form1.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// Qt's plugins that draw into memory keep no stack of windows and warn at every raise().
// Any other may have one, so it is asked: a raise that does nothing costs nothing.
bool windowsAreStacked(const QString& platformName) {
    return platformName != QLatin1String("offscreen") &&
           !platformName.startsWith(QLatin1String("minimal"));
}

} // namespace

bool TForm1::bringWindowToFront(const ActivationRequest& request) {
    // A window fading out or closed is going away: the later start opens its own once this
    // copy has ended.
    if (!isVisible() || FadeOutTimer->isActive())
        return false;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor activates a window only for a token it gave out; Qt's Wayland plugin
        // takes the one in this variable, and leaves it if the compositor has no activation.
        if (!request.waylandToken.empty())
            qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(request.waylandToken));
        if (QWindow* window = windowHandle())
            window->requestActivate();
        qunsetenv("XDG_ACTIVATION_TOKEN");
        return true;
    }
    if (windowsAreStacked(QGuiApplication::platformName()))
        raise();
    activateWindow();
    return true;
}
