/*
 * Filters input events for the whole application while a hold exists. Each hold enters a shared
 * list and installs itself as an application event filter; the filter consults the entire list, so
 * the verdict does not depend on which hold sees the event first. An event is mapped to the
 * control it is for, then dropped unless every hold lets that control through.
 */
#include "controls/user_input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

namespace {

// The holds in force, main thread only.
QList<const UserInputHold*>& holdsInForce() {
    static QList<const UserInputHold*> holds;
    return holds;
}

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

// The control an event of the customer's is for: the watched one itself, or, for an event
// the window system hands to a window, the control under the pointer or with the focus.
const QWidget* targetOf(QObject* watched, QEvent* event) {
    if (const auto* control = qobject_cast<const QWidget*>(watched))
        return control;
    // A receiver that is neither control nor window, such as a QShortcut, has no target, so its
    // input is dropped under any hold.
    if (!qobject_cast<QWindow*>(watched))
        return nullptr;
    if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event))
        return QApplication::widgetAt(mouse->globalPosition().toPoint());
    if (dynamic_cast<const QKeyEvent*>(event))
        return QApplication::focusWidget();
    return nullptr;
}

} // namespace

UserInputHold::UserInputHold() {
    holdsInForce().append(this);
    QCoreApplication::instance()->installEventFilter(this);
}

UserInputHold::~UserInputHold() {
    // Leaving the list ends this hold's effect; QObject's destructor then takes the filter off the
    // application.
    holdsInForce().removeOne(this);
}

void UserInputHold::letThrough(QWidget* control) {
    letThrough_.append(control);
}

bool UserInputHold::inputHeld() {
    return !holdsInForce().isEmpty();
}

bool UserInputHold::inputHeldFor(const QWidget* control) {
    const QList<const UserInputHold*>& holds = holdsInForce();
    return std::any_of(holds.begin(), holds.end(), [control](const UserInputHold* hold) {
        // With two holds, a control listed by just one of them stays held, and a null control is
        // held by either. The match is on the exact widget: a child of a listed control needs its
        // own entry.
        return control == nullptr ||
               std::none_of(hold->letThrough_.begin(), hold->letThrough_.end(),
                            [control](const QPointer<QWidget>& open) { return open == control; });
    });
}

bool UserInputHold::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()) && inputHeldFor(targetOf(watched, event)))
        return true;
    return QObject::eventFilter(watched, event);
}
