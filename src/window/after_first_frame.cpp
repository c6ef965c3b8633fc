// What the window leaves until its first frame is on screen: nothing of it is needed to
// show the first screen, and all of it would delay that frame.
#include "service/transport/network_loader.h"
#include "window/form1.h"

#include <QIcon>
#include <QMetaObject>

namespace {
constexpr int WindowIconSides[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
} // namespace

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (firstFramePainted_)
        return;
    firstFramePainted_ = true;
    // Queued, so that the whole frame is painted and flushed first.
    QMetaObject::invokeMethod(this, &TForm1::afterFirstFrame, Qt::QueuedConnection);
}

void TForm1::afterFirstFrame() {
    // libcurl and libcrypto load on a thread of their own; the first request waits for
    // them only if it comes before they are loaded.
    kestal::preloadNetworkModule();
    // Every size of the icon theme, so that the window system never scales the one it
    // shows (a task bar's 16 or 24 pixels, a switcher's 64 or 128); each is decoded only
    // when the window system asks for it.
    QIcon icon;
    for (const int side : WindowIconSides)
        icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(side), QSize(side, side));
    setWindowIcon(icon);
}
