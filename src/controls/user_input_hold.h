#pragma once

#include <QObject>

class QEvent;

// While one lives, what the customer does with the mouse, the keyboard, a touch screen or a
// pen reaches no control of the program: it is dropped, not kept for later, so that nothing
// done meanwhile acts once the hold ends. Painting, timers and the window system's own
// events go on. Actions asked by assistive technologies check inputHeld() themselves.
class UserInputHold final : public QObject {
public:
    UserInputHold();
    ~UserInputHold() override;
    UserInputHold(const UserInputHold&) = delete;
    UserInputHold& operator=(const UserInputHold&) = delete;

    static bool inputHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
