// The event bindings of the layout: which handler each control's event runs.
#include "window/form1.h"

#include <QPushButton>

void TForm1::bindEvents() {
    auto toWindow = [this](auto handler) {
        return [this, handler](const MouseEvent& e) {
            (this->*handler)(e.Sender, e.Button, e.Shift, e.X, e.Y);
        };
    };
    BGImage->OnMouseDown = toWindow(&TForm1::FormMouseDown);
    BGImage->OnMouseUp = toWindow(&TForm1::FormMouseUp);
    BGImage->OnDblClick = [this](QObject*) { BGImageDblClick(); };

    MessageLabel->OnClick = [this](QObject*) { MessageLabelClick(); };
    MessageLabel->OnMouseDown = [this](const MouseEvent& e) { MessageLabelMouseDown(e); };
    MessageLabel->OnMouseUp = [this](const MouseEvent& e) { MessageLabelMouseUp(e); };
    HelpLabel->OnMouseDown = [this](const MouseEvent& e) { HelpLabelMouseDown(e); };
    HelpLabel->OnMouseUp = [this](const MouseEvent& e) { HelpLabelMouseUp(e); };
    Label2->OnMouseDown = [this](const MouseEvent& e) { Label2MouseDown(e); };
    Label2->OnMouseUp = [this](const MouseEvent& e) { Label2MouseUp(e); };
    Label5->OnClick = [this](QObject*) { CloseImageClick(); };
    MDPOubli->OnClick = [this](QObject*) { MDPOubliClick(); };
    ChangeUser->OnClick = [this](QObject*) { ChangeUserClick(); };
    BackComp->OnClick = [this](QObject* sender) { OnCompetenceClick(sender); };

    const std::pair<TImage*, void (TForm1::*)()> imageButtons[] = {
        {imgQuitterButton, &TForm1::ButtonQuitClick},
        {imgNonMerciButton, &TForm1::NOButtonClick},
        {imgRappelezMoiButton, &TForm1::YESButtonClick},
        {imgValiderLoginButton, &TForm1::LoginECButtonClick},
        {imgValiderForgetPasswordButton, &TForm1::ForgetPasswordButtonClick},
        {imgReessayerButton, &TForm1::RetryButtonClick},
        {imgReturnLoginButton, &TForm1::ReturnLoginButtonClick},
    };
    for (const auto& [button, click] : imageButtons) {
        button->OnClick = [this, click = click](QObject*) { (this->*click)(); };
        button->OnMouseDown = [this](const MouseEvent& e) { imgQuitterButtonMouseDown(e); };
        button->OnMouseUp = [this](const MouseEvent& e) { imgQuitterButtonMouseUp(e); };
    }

    Edit1->OnChange = [this](QObject*) { Edit1Change(); };
    Edit1->OnKeyPress = [this](QObject*, char16_t& key) { Edit1KeyPress(key); };
    Edit2->OnKeyPress = [this](QObject*, char16_t& key) { Edit2KeyPress(key); };

    connect(GetSALTButton, &QPushButton::clicked, this, &TForm1::GetSALTButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(UpdateCheckButton, &QPushButton::clicked, this, &TForm1::UpdateCheckButtonClick);

    connect(FadeInTimer, &QTimer::timeout, this, &TForm1::FadeInTimerTimer);
    connect(FadeOutTimer, &QTimer::timeout, this, &TForm1::FadeOutTimerTimer);
    connect(FormMovingTimer, &QTimer::timeout, this, &TForm1::FormMovingTimerTimer);
    connect(StartDelayedTimer, &QTimer::timeout, this, &TForm1::StartDelayedTimerTimer);
    connect(LoadingAnimTimer, &QTimer::timeout, this, &TForm1::LoadingAnimTimerTimer);
    connect(ThreadTimeOut, &QTimer::timeout, this, &TForm1::ThreadTimeOutTimer);
}
