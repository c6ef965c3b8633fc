// The login screen and the log-out icon.
#include "screens/login_texts.h"
#include "service/text/blanks.h"
#include "window/form1.h"

void TForm1::LoginECButtonClick() {
    const bool emailBlank = kestal::isBlankText(Edit1->text());
    const bool passwordBlank = kestal::isBlankText(Edit2->text());
    if (emailBlank || passwordBlank) {
        showErrorBox(texts::BlankLogin);
        if (passwordBlank) {
            Edit2->setText(QString());
            Edit2->setFocus();
        }
        if (emailBlank) {
            Edit1->setText(QString());
            Edit1->setFocus();
        }
        return;
    }
    startSession();
    ShowLogin(false);
    // The worker reads both fields as typed, blanks included.
    UpdateCheck([this] { startCallThread(kestal::Action::LoginEC); });
}

// On the login screen Enter in the e-mail field moves on to the password; on the password
// reset screen, where the e-mail field is the only one, it sends the reset as "Valider"
// does there.
void TForm1::Edit1KeyPress(char16_t& Key) {
    if (Key != u'\r')
        return;
    if (visible(imgValiderForgetPasswordButton))
        ForgetPasswordButtonClick();
    else
        Edit2->setFocus();
}

void TForm1::Edit2KeyPress(char16_t& Key) {
    if (Key == u'\r')
        LoginECButtonClick();
}

// A rejected address is shown in red until the customer changes it.
void TForm1::Edit1Change() {
    Edit1->setFontColor(Qt::black);
}

// Everything of the customer who leaves goes with the session: identifier, salt, topic
// menu; workers still running for them change nothing any more. The settings file forgets
// them in one write; where the disk takes none, the customer is told that this computer will
// still know them.
void TForm1::ChangeUserClick() {
    startSession(); // the topic rows are hidden and released with it
    Label2->setCaption(texts::Greeting);
    ChangeUser->hide();
    UserID.clear();
    Edit1->setText(QString());
    Edit2->setText(QString());
    Salt.clear();
    const bool forgotten = IniPropStorage1.emptyValues({"ID", "Name"});
    IniPropStorage1.Save();
    for (QWidget* control :
         std::initializer_list<QWidget*>{MessageLabel, imgNonMerciButton, imgRappelezMoiButton,
                                         imgReessayerButton, imgQuitterButton})
        control->hide();
    ShowLogin(true);
    Edit1->setFocus();
    CompChooseLabel->hide();
    BackComp->hide();
    if (!forgotten)
        showErrorBox(texts::LogOutNotSaved);
}
