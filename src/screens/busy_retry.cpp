// The busy indicator and the retry button.
#include "service/work_meter.h"
#include "service/worker/retry_route.h"
#include "window/form1.h"

void TForm1::LoadingAnimTimerTimer() {
    const kestal::MeasuredWork measured(kestal::Work::Animation);
    LoaderFrame = LoaderFrame + 1 > 11 ? 0 : LoaderFrame + 1;
    *LoaderPicture = ImageListLoader->GetBitmap(LoaderFrame);
    LoaderAnim->setPicture(*LoaderPicture);
}

// ThreadTimeOut is never armed: every request has its own time-out and message.
void TForm1::ThreadTimeOutStartTimer() {
    MessageLabel->hide();
    LoaderAnim->show();
}

void TForm1::ThreadTimeOutTimer() {
    ThreadTimeOut->stop();
    LoaderAnim->hide();
    MessageLabel->setCaption(
        QStringLiteral("Un problème est survenu. Le délai de réponse est dépassé."));
    MessageLabel->show();
}

void TForm1::RetryButtonClick() {
    MessageLabel->hide();
    imgReessayerButton->hide();
    // The retry button shows only once a worker has named its action.
    const std::optional<kestal::Action> action = kestal::actionNamed(RetryAction.toStdString());
    if (!action)
        return;
    switch (kestal::retryRouteFor(*action)) {
    case kestal::RetryRoute::LoginScreen:
        // The fields still hold what was typed.
        ShowLogin(true);
        Edit1->setFocus();
        break;
    case kestal::RetryRoute::ResetScreen:
        ShowLogin(true);
        showForgetPasswordControls();
        break;
    case kestal::RetryRoute::NewWorker:
        startCallThread(*action);
        break;
    }
}
