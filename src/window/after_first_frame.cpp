// What the window leaves until its first frame is on screen: nothing of it is needed to
// show the first screen, and all of it would delay that frame.
#include "controls/image_list.h"
#include "service/transport/network_loader.h"
#include "window/form1.h"

#include <QMetaObject>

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
    setWindowIcon(loadPicture(QStringLiteral(":/pictures/window_icon.png")));
}
