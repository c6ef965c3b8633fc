// The login controls, switched on and off as one group.
#include "screens/login_texts.h"
#include "window/form1.h"

void TForm1::ShowLogin(bool Visible) {
    imgValiderForgetPasswordButton->hide();
    imgReturnLoginButton->hide();
    HelpLabel->setCaption(texts::LoginHelp);
    HelpLabel->setVisible(Visible);
    // The frames around the fields are never shown where the fields draw their own.
    if (OSName != QLatin1String("MacOSX")) {
        Shape1->setVisible(Visible);
        Shape2->setVisible(Visible);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{MDPOubli, Edit1, Edit2, Label3, Label4,
                                                            imgValiderLoginButton})
        control->setVisible(Visible);
    MessageLabel->hide();
}
