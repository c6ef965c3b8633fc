#include "controls/user_input_hold.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

int holds = 0; // main thread only

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

UserInputHold::UserInputHold() {
    ++holds;
    QCoreApplication::instance()->installEventFilter(this);
}

UserInputHold::~UserInputHold() {
    --holds;
}

bool UserInputHold::inputHeld() {
    return holds > 0;
}

bool UserInputHold::eventFilter(QObject* watched, QEvent* event) {
    return isUserInput(event->type()) || QObject::eventFilter(watched, event);
}
