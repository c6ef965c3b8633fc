#pragma once

// What the GUI tests of a visit need besides the fake services (support/fake_services.h):
// helpers to answer modal boxes, to click as the customer does and to wait for workers.

#include "support/fake_services.h"
#include "window/form1.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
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

// Holds one eligibility answer of the fake services back until released, so that a test can
// act while the worker waits for its server. What the fake server's thread reads is shared
// with it, so that it outlives the latch; a latch that goes releases what it holds.
class EligibilityLatch {
public:
    EligibilityLatch() = default;
    ~EligibilityLatch() { release(); }
    EligibilityLatch(const EligibilityLatch&) = delete;
    EligibilityLatch& operator=(const EligibilityLatch&) = delete;

    // Holds the `which`-th eligibility request (1 for the first).
    void hold(FakeServices& services, int which);
    bool waitUntilHeld() const;
    void release() { state_->released = true; }

private:
    struct State {
        std::atomic<bool> arrived{false};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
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
