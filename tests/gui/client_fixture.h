#pragma once

// What the GUI tests of a visit need besides the fake services (support/fake_services.h):
// helpers to answer modal boxes, to click as the customer does and to wait for workers.

#include "app/form1.h"
#include "support/fake_services.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

namespace kestal::test {

// Answers the next modal box (error box, question dialog, notice) with a key or a button
// caption, and remembers what it showed.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        QString defaultButton;
        int icon = 0;
    };
    // Each answer: "enter", "escape", or a button caption to click; used in order.
    explicit ModalAnswerer(QStringList answers);
    std::vector<Seen> seen;

private:
    void poll();
    QStringList answers_;
    QTimer timer_;
    QPointer<QWidget> lastAnswered_;
};

// A window shown and made the active one, so that the keyboard reaches it; null when the
// platform never activates it.
std::unique_ptr<TForm1> activeForm();

// A left click inside a control, as the customer makes it.
void click(QWidget* control);
// Types the two fields of the login screen and clicks "Valider".
void submitLogin(TForm1& form, const QString& email, const QString& password);

// Waits until every worker has ended and deleted itself.
bool waitForWorkers(int timeoutMs = 20000);

} // namespace kestal::test
