#include "support/client_fixture.h"

#include "service/worker/calls_running.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <chrono>
#include <thread>

namespace kestal::test {

void EligibilityLatch::hold(FakeServices& services, int which) {
    services.beforeEligibility = [state = state_, which](int n) {
        if (n != which)
            return;
        state->arrived = true;
        for (int i = 0; i < 2000 && !state->released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
}

bool EligibilityLatch::waitUntilHeld() const {
    return QTest::qWaitFor([this] { return state_->arrived.load(); }, 20000);
}

ModalAnswerer::ModalAnswerer(QStringList answers) : answers_(std::move(answers)) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start(10);
}

void ModalAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == lastAnswered_ || !box->isVisible() || answers_.isEmpty())
        return;
    lastAnswered_ = box;
    Seen s{box->windowTitle(), box->text(), {}, {}, int(box->icon())};
    for (QAbstractButton* b : box->buttons())
        s.buttons << b->text();
    if (box->defaultButton())
        s.defaultButton = box->defaultButton()->text();
    seen.push_back(s);
    const QString answer = answers_.takeFirst();
    if (answer == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (answer == "escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer)
                b->click();
    }
}

std::unique_ptr<TForm1> activeForm() {
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
}

void submitLogin(TForm1& form, const QString& email, const QString& password) {
    form.Edit1->setText(email);
    form.Edit2->setText(password);
    click(form.imgValiderLoginButton);
}

bool waitForWorkers(int timeoutMs) {
    return QTest::qWaitFor([] { return !callsRunning(); }, timeoutMs);
}

} // namespace kestal::test
