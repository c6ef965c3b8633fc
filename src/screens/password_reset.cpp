// The password reset screen: the login screen without its password row.
#include "service/text/blanks.h"
#include "window/form1.h"

namespace {

const QString ResetHelpText =
    QStringLiteral("- Mot de passe oublié -\nIndiquez l'adresse e-mail associée à votre\nEspace "
                   "Client puis cliquez sur \"Valider\"");
const QString BlankEmailText = QStringLiteral("Vous devez renseigner votre adresse e-mail !");

} // namespace

// Only alters a login screen that is already up: it shows neither Edit1 nor HelpLabel itself,
// which is why RetryButtonClick calls ShowLogin(true) before it.
void TForm1::showForgetPasswordControls() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{Edit2, Shape2, Label4, imgValiderLoginButton, MDPOubli})
        control->hide();
    imgValiderForgetPasswordButton->show();
    imgReturnLoginButton->show();
    HelpLabel->setCaption(ResetHelpText);
}

void TForm1::MDPOubliClick() {
    showForgetPasswordControls();
}

void TForm1::ForgetPasswordButtonClick() {
    if (kestal::isBlankText(Edit1->text())) {
        showErrorBox(BlankEmailText);
        Edit1->setFocus();
        return;
    }
    ShowLogin(false);
    startCallThread(kestal::Action::ForgetPassword);
}

// Restores nothing itself: bringing back the controls hidden by showForgetPasswordControls is left
// to ShowLogin.
void TForm1::ReturnLoginButtonClick() {
    ShowLogin(true);
}
