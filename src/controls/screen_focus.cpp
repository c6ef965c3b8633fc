#include "controls/screen_focus.h"

#include <QEvent>
#include <QWidget>
#include <utility>

ScreenFocus::ScreenFocus(QWidget* window, std::function<std::vector<QWidget*>()> landings)
    : QObject(window), window_(window), landings_(std::move(landings)) {}

void ScreenFocus::lost() {
    lost_ = true;
    settleLater();
}

void ScreenFocus::watch(QWidget* control) {
    control->installEventFilter(this);
}

// The window's own focus control, hidden by a screen change: Qt passes the focus on to the
// next control in the chain only while the window is active, and that may be a quit or
// log-out control that a second Enter then runs. An inactive window (no window manager, or
// the customer busy elsewhere) would keep it on the hidden control, which would still take
// the keys. Either way the window holds it until the new screen is there.
bool ScreenFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && lost_)
        settleLater();
    if (event->type() == QEvent::Hide && !event->spontaneous() &&
        watched == window_->focusWidget() && static_cast<QWidget*>(watched)->isHidden()) {
        window_->setFocus(Qt::OtherFocusReason);
        lost();
    }
    return QObject::eventFilter(watched, event);
}

// A handler hides the old screen's controls before it shows the new one's: the focus
// moves once it has returned, when the screen is whole.
void ScreenFocus::settleLater() {
    if (std::exchange(settlePosted_, true))
        return;
    QMetaObject::invokeMethod(this, &ScreenFocus::settle, Qt::QueuedConnection);
}

// While a worker runs, the screen may have nothing to take the focus: the window keeps it
// until the worker shows the next screen. A focus placed meanwhile, by Tab or by a
// handler, stays where it is.
void ScreenFocus::settle() {
    settlePosted_ = false;
    if (!lost_)
        return;
    const QWidget* holder = window_->focusWidget();
    if (holder && holder != window_) {
        lost_ = false;
        return;
    }
    for (QWidget* control : landings_()) {
        if (control && !control->isHidden() && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
            lost_ = false;
            return;
        }
    }
}
