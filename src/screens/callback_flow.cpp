// The two ends of a call-back request: asking for the topics, and confirming or declining
// the call once a topic is chosen.
#include "service/callback/request_password.h"
#include "window/form1.h"

namespace {

const QString Farewell =
    QStringLiteral("N'hésitez pas à nous recontacter en cas de besoin.\n\nAu revoir !");
// The developer button's fixed test values.
const char* const TestSalt = "aZ3kP9qW";
// Eight spaces then eight digits: the padding is part of the value, 16 characters in all.
const char* const TestIdentifier = "        12345678";

} // namespace

void TForm1::CallEligibilite() {
    startCallThread(kestal::Action::GetElig);
}

void TForm1::CallDring() {
    startCallThread(kestal::Action::SendDring);
}

void TForm1::YESButtonClick() {
    // Both answers are hidden before the worker starts, so neither can be clicked again while the
    // request is being set up.
    for (QWidget* control : std::initializer_list<QWidget*>{imgNonMerciButton, imgRappelezMoiButton,
                                                            MessageLabel, BackComp})
        control->hide();
    CallDring();
}

void TForm1::NOButtonClick() {
    // Declining starts no worker: only the screen changes, to the farewell and the quit button.
    MessageLabel->setCaption(Farewell);
    MessageLabel->show();
    MessageLabel->setFontColor(Qt::black);
    imgQuitterButton->show();
    for (QWidget* control : std::initializer_list<QWidget*>{imgNonMerciButton, imgRappelezMoiButton,
                                                            BackComp, CompChooseLabel})
        control->hide();
}

// Starts the same action as CallEligibilite, without touching what the screen shows.
void TForm1::Button2Click() {
    startCallThread(kestal::Action::GetElig);
}

void TForm1::GetSALTButtonClick() {
    startCallThread(kestal::Action::GetSalt);
}

void TForm1::Button3Click() {
    // The salt and the identifier are fixed here, but the suffix is the one in force, so the
    // result shown depends on the current setting of keySuffix().
    const std::string password =
        kestal::CalculatedPassword(TestSalt, TestIdentifier, kestal::keySuffix());
    QMessageBox::information(this, windowTitle(), QString::fromStdString(password));
}
