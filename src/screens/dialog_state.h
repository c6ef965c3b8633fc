#pragma once

class QWidget;

// A dialog of one fixed size stays in its normal state. Where the program draws the title bar
// itself (Qt 6.4 on a Wayland compositor that draws none, as mutter), the bar has a maximise
// and a minimise button whatever the dialog's flags say: a maximised message box went to the
// screen's corner at its own size, and a minimised one could not be brought back, Wayland
// having no request that shows a minimised window again, while the window it blocks waited
// for it. A maximise or full-screen state is undone as soon as it is taken, and there a
// minimised dialog is shown again at once, on a surface of its own. Called before the dialog
// is shown.
void keepNormalState(QWidget& dialog);
