#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;

// While one lives, what the customer does with the mouse, the keyboard, a touch screen or a
// pen reaches no control of the program, but those let through: it is dropped, not kept for
// later, so that nothing done meanwhile acts once the hold ends. Painting, timers and the
// window system's own events go on. Actions asked by assistive technologies check
// inputHeldFor() themselves.
class UserInputHold final : public QObject {
public:
    UserInputHold();
    ~UserInputHold() override;
    UserInputHold(const UserInputHold&) = delete;
    UserInputHold& operator=(const UserInputHold&) = delete;

    // `control` still takes the customer's input: pointed at, pressed, or focused and typed.
    void letThrough(QWidget* control);

    static bool inputHeld();
    // Whether input meant for `control` is dropped now.
    static bool inputHeldFor(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> letThrough_;
};
