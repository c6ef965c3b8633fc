/*
 * Gives the form's screen handlers empty bodies, so calls to them link and do nothing; the one
 * exception is the start delay, which stops its timer at the first tick. C++ allows one definition
 * of each member per program, so these cannot be linked beside the working ones.
 */
#include "app/form1.h"

void TForm1::StartDelayedTimerTimer() {
    StartDelayedTimer->stop();
}
void TForm1::LoginECButtonClick() {}
void TForm1::Edit1Change() {}
void TForm1::Edit1KeyPress(char16_t&) {}
void TForm1::Edit2KeyPress(char16_t&) {}
void TForm1::ChangeUserClick() {}
void TForm1::MDPOubliClick() {}
void TForm1::ForgetPasswordButtonClick() {}
void TForm1::ReturnLoginButtonClick() {}
void TForm1::YESButtonClick() {}
void TForm1::NOButtonClick() {}
void TForm1::CallEligibilite() {}
void TForm1::CallDring() {}
void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
void TForm1::GetSALTButtonClick() {}
void TForm1::UpdateCheckButtonClick() {}
void TForm1::OnCompetenceClick(QObject*) {}
void TForm1::OnCompetenceEnter(QObject*) {}
void TForm1::OnCompetenceLeave(QObject*) {}
void TForm1::animateIcons() {}
void TForm1::BuildCompetenceMenu() {}
void TForm1::UpdateCheck() {}
