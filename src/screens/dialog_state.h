#pragma once

class QWidget;

// A dialog of one fixed size stays in its normal state: where the program draws the title
// bar itself (Qt 6.4 on a Wayland compositor that draws none, as mutter), the bar has a
// maximise button whatever the dialog's flags say, and a maximised message box was moved to
// the screen's corner, away from its window, at its own size. A maximise or full-screen
// request is undone as soon as it is made, so the compositor puts the dialog back. Called
// before the dialog is shown.
void keepNormalState(QWidget& dialog);
