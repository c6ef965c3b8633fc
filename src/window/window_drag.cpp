// Moving the borderless window: a press on its background or on one of three labels starts a
// drag, which follows the pointer until the button that started it is released.
#include "controls/user_input_hold.h"
#include "desktop/window_system.h"
#include "window/form1.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

// Where the pointer cannot be polled (Wayland) the compositor is asked to move the window
// for as long as the button is held.
void TForm1::FormMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    if (!pointerCanBePolled(QGuiApplication::platformName()) && windowHandle() &&
        windowHandle()->startSystemMove())
        return;
    if (!FormMovingTimer->isActive())
        FormMovingTimer->start();
    Dragging = true;
    DragOffsetX = X;
    DragOffsetY = Y;
    dragButton_ = Button;
    dragOutlivedInput_ = false;
}

void TForm1::FormMouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Dragging = false;
    FormMovingTimer->stop();
}

// The window follows the pointer by polling its screen position while the button is held.
// While the customer's input is held (the version check), the window stays where it is, and
// the release of the button is dropped with the rest: the drag then ends once its button is
// found up, during the hold or after it.
void TForm1::FormMovingTimerTimer() {
    if (!Dragging)
        return;
    const bool held = UserInputHold::inputHeld();
    dragOutlivedInput_ = dragOutlivedInput_ || held;
    if (dragOutlivedInput_ && !(QGuiApplication::mouseButtons() & dragButton_)) {
        FormMouseUp(this, dragButton_, Qt::NoModifier, DragOffsetX, DragOffsetY);
        return;
    }
    if (held)
        return;
    move(QCursor::pos().x() - DragOffsetX, y());
    move(x(), QCursor::pos().y() - DragOffsetY);
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FormMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FormMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    FormDblClick();
}

// Presses and releases on these labels move the window as if they were on its background.
void TForm1::MessageLabelMouseDown(const MouseEvent& e) {
    FormMouseDown(this, e.Button, e.Shift, e.X + MessageLabel->x(), e.Y + MessageLabel->y());
}
void TForm1::MessageLabelMouseUp(const MouseEvent& e) {
    FormMouseUp(this, e.Button, e.Shift, e.X + MessageLabel->x(), e.Y + MessageLabel->y());
}
void TForm1::HelpLabelMouseDown(const MouseEvent& e) {
    FormMouseDown(this, e.Button, e.Shift, e.X + HelpLabel->x(), e.Y + HelpLabel->y());
}
void TForm1::HelpLabelMouseUp(const MouseEvent& e) {
    FormMouseUp(this, e.Button, e.Shift, e.X + HelpLabel->x(), e.Y + HelpLabel->y());
}
void TForm1::Label2MouseDown(const MouseEvent& e) {
    FormMouseDown(this, e.Button, e.Shift, e.X + Label2->x(), e.Y + Label2->y());
}
void TForm1::Label2MouseUp(const MouseEvent& e) {
    FormMouseUp(this, e.Button, e.Shift, e.X + Label2->x(), e.Y + Label2->y());
}
