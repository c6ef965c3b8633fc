#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

// Where the keyboard focus goes when a screen change hides the control that holds it. The
// window holds it meanwhile; once the new screen is there (after the handler that changed
// the screen, or when a worker shows the next one), the screen's first control in Tab order
// that may take it gets it, so that typing and Enter act again without a Tab first.
class ScreenFocus : public QObject {
    Q_OBJECT
public:
    // `landings`: the controls that may take the focus, in Tab order.
    ScreenFocus(QWidget* window, std::function<std::vector<QWidget*>()> landings);
    // Watched, `control` hands the focus to the window when it is hidden holding it, and may
    // be where the focus lands once shown.
    void watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lost();
    void settleLater();
    void settle();
    QWidget* window_;
    std::function<std::vector<QWidget*>()> landings_;
    bool lost_ = false;
    bool settlePosted_ = false;
};
