#include "screens/dialog_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

// Wayland has no request that shows a minimised window again: the program cannot bring its
// dialog back, and a compositor without a task bar (mutter alone) offers no way either.
bool noWayBackFromMinimised() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Follows the states of the dialog's window from its first showing on, and puts each change
// right once the change is over.
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !following_ && dialog_.windowHandle() != nullptr) {
            following_ = true;
            connect(dialog_.windowHandle(), &QWindow::windowStateChanged, this,
                    [this](Qt::WindowState state) {
                        // The compositor may report another state before the change is put
                        // right: a minimising is remembered as it is asked for.
                        minimised_ = minimised_ ||
                                     (state == Qt::WindowMinimized && noWayBackFromMinimised());
                        QTimer::singleShot(0, this, [this] { putRight(); });
                    });
        }
        return false;
    }

private:
    void putRight() {
        QWindow* window = dialog_.windowHandle();
        if (window == nullptr || !dialog_.isVisible())
            return;
        const Qt::WindowStates states = window->windowStates();
        const bool showAgain = std::exchange(minimised_, false);
        Qt::WindowStates wanted = states & ~Enlarged;
        if (showAgain)
            wanted &= ~Qt::WindowMinimized;
        if (wanted != states)
            window->setWindowStates(wanted);
        if (showAgain) {
            // The window, not the dialog, is hidden and shown: the dialog's own hiding would
            // end its modal loop.
            window->setVisible(false);
            window->setVisible(true);
        }
    }

    QWidget& dialog_;
    bool following_ = false;
    // Minimised where the window system gives no way back (see noWayBackFromMinimised).
    bool minimised_ = false;
};

} // namespace

void keepNormalState(QWidget& dialog) {
    dialog.installEventFilter(new NormalStateKeeper(dialog));
}
