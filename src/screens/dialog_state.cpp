#include "screens/dialog_state.h"

#include <QEvent>
#include <QWidget>

namespace {

class NormalStateKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* dialog = static_cast<QWidget*>(watched);
            const Qt::WindowStates states = dialog->windowState();
            if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
                dialog->setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        }
        return false;
    }
};

} // namespace

void keepNormalState(QWidget& dialog) {
    dialog.installEventFilter(new NormalStateKeeper(&dialog));
}
