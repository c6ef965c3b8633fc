// The running window brought to the front for a later start of the program.
#include "desktop/activation_request.h"
#include "desktop/startup_activation.h"
#include "desktop/window_system.h"
#include "service/system/environment.h"
#include "window/form1.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int ActivationRetryMs = 100;

} // namespace

// The compositor activates a window only for a token it gave out; Qt's Wayland plugin takes
// the one in XDG_ACTIVATION_TOKEN. The variable is set only while no other thread reads the
// environment (a request under way): until then the activation waits, with the newest token.
void TForm1::activateWithToken(const std::string& token) {
    const bool waiting = pendingActivationToken_.has_value();
    pendingActivationToken_ = token;
    if (waiting)
        return;
    auto activate = [this] {
        if (QWindow* window = windowHandle())
            window->requestActivate();
    };
    bool done = true;
    if (token.empty())
        activate();
    else
        done = kestal::sys::withEnvironmentVariable("XDG_ACTIVATION_TOKEN", token, activate);
    if (done) {
        pendingActivationToken_.reset();
        return;
    }
    QTimer::singleShot(ActivationRetryMs, this, [this] {
        const std::string newest = *std::exchange(pendingActivationToken_, std::nullopt);
        if (isVisible() && !FadeOutTimer->isActive())
            activateWithToken(newest);
    });
}

bool TForm1::bringWindowToFront(const ActivationRequest& request) {
    // A window fading out or closed is going away: the later start opens its own once this
    // copy has ended.
    if (!isVisible() || FadeOutTimer->isActive())
        return false;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        activateWithToken(request.waylandToken);
        return true;
    }
    if (!request.startupId.empty() && windowHandle() != nullptr &&
        activateForStartup(*windowHandle(), request.startupId))
        return true;
    if (windowsAreStacked(QGuiApplication::platformName()))
        raise();
    activateWindow();
    return true;
}
