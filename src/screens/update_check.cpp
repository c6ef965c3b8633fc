// Asks the version service for the current desktop version and offers its download.
#include "controls/user_input_hold.h"
#include "screens/dialog_icon.h"
#include "screens/dialog_state.h"
#include "screens/dialog_title.h"
#include "service/log_categories.h"
#include "service/settings/endpoints.h"
#include "service/settings/transport_setup.h"
#include "service/update/download_address.h"
#include "service/update/update_decision.h"
#include "service/update/version_check.h"
#include "window/form1.h"

#include <QDesktopServices>
#include <QUrl>
#include <memory>
#include <utility>

namespace {

const QString Question = QStringLiteral(
    "Une nouvelle version est disponible !\nVoulez-vous la télécharger maintenant ?");
const QString NoticeTitle = QStringLiteral("Velmora ORVANE - Mise à jour du programme");
const QString NoticeText = QStringLiteral(
    "Vous allez être redirigé vers le site de téléchargement.\nLe programme va se terminer pour "
    "que vous puissiez procéder à l'installation de sa mise à jour.");

// The order of the tests matters: an empty answer is reported first, whatever the decision says,
// and a null refusal without an offer means that nothing newer was announced.
void logDecision(const std::string& answer, const kestal::UpdateDecision& decision) {
    if (answer.empty())
        qCInfo(kestal::lcUpdate) << "no answer from the version service: no update offered";
    else if (decision.offer)
        qCInfo(kestal::lcUpdate) << "version" << QString::fromStdString(decision.announced)
                                 << "announced, download offered";
    else if (decision.refusal != nullptr)
        qCInfo(kestal::lcUpdate).nospace()
            << "version " << QString::fromStdString(decision.announced)
            << " announced, not offered: " << decision.refusal;
    else
        qCInfo(kestal::lcUpdate) << "no newer version announced";
}

} // namespace

// The check's request runs off the main thread, so that the window goes on painting and
// answering its desktop (and a second start of the program) while the version service takes
// its time. The customer's next step needs the answer first, so what they do meanwhile is
// dropped, as a window that waited would have let nothing act. `then`, the caller's next
// step, runs once the check is over; a check asked for while one runs asks nothing more and
// runs its `then` after the running one's.
void TForm1::UpdateCheck(std::function<void()> then) {
    if (then)
        afterUpdateCheck_.push_back(std::move(then));
    if (updateCheckHold_)
        return;
    updateCheckHold_ = std::make_unique<UserInputHold>();
    // The close cross works at any time: the customer may leave without waiting.
    updateCheckHold_->letThrough(Label5);
    kestal::askVersionService(this, kestal::transportFor(UseProxy, IniPropStorage1.file()),
                              kestal::endpointsFor(RecetteMode).VersionServiceURL,
                              [this](const kestal::VersionAnswer& answer) {
                                  RequestStartTime = answer.startTime.value_or(RequestStartTime);
                                  endUpdateCheck(answer.body);
                              });
}

bool TForm1::updateCheckRunning() const {
    return updateCheckHold_ != nullptr;
}

void TForm1::endUpdateCheck(const std::string& answer) {
    updateCheckHold_.reset();
    // A customer who closed the window meanwhile has left: nothing more is asked or sent.
    if (leaving()) {
        afterUpdateCheck_.clear();
        return;
    }
    offerUpdate(answer);
    for (const std::function<void()>& next : std::exchange(afterUpdateCheck_, {}))
        next();
}

void TForm1::offerUpdate(const std::string& answer) {
    const kestal::UpdateDecision decision = kestal::decideUpdate(
        answer, AppVersion.toStdString(), OSName.toStdString(), kestal::downloadHosts());
    logDecision(answer, decision);
    if (!decision.offer)
        return;
    if (MyMessageDialog(Question, QMessageBox::Information, {QMessageBox::Yes, QMessageBox::No},
                        {QStringLiteral("Oui"), QStringLiteral("Non")}) != 6)
        return;
    QMessageBox notice(QMessageBox::Information, NoticeTitle, NoticeText, QMessageBox::Ok, this);
    drawIconSharp(notice);
    keepTitleWhole(notice);
    keepNormalState(notice);
    notice.exec();
    QDesktopServices::openUrl(QUrl(QString::fromStdString(decision.downloadUrl), QUrl::StrictMode));
    close();
}

// Runs the same blocking check on demand; at login it runs before the LoginEC worker starts, so
// its dialogs hold that request back.
void TForm1::UpdateCheckButtonClick() {
    UpdateCheck();
}
