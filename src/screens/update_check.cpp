// Asks the version service for the current desktop version and offers its download.
#include "app/form1.h"
#include "service/log_categories.h"
#include "service/settings/endpoints.h"
#include "service/transport/transport_setup.h"
#include "service/update/download_address.h"
#include "service/update/update_decision.h"

#include <QDesktopServices>
#include <QUrl>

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

// The window waits for this request (the customer's next step needs its answer), so its
// whole exchange is bounded by one read time-out, not by the longer bound of the others.
void TForm1::UpdateCheck() {
    kestal::TransportOptions options = kestal::transportFor(UseProxy, IniPropStorage1.file());
    options.exchangeLimit = options.readTimeout;
    options.label = {"version", "version check"};
    std::string answer;
    // The result arrives through the answer argument; if it is still empty afterwards, logDecision
    // records that the service gave no answer.
    kestal::ProxyHttpGetURL(options, VersionServiceURL().toStdString(), std::string(), answer,
                            RequestStartTime);
    const kestal::UpdateDecision decision = kestal::decideUpdate(
        answer, AppVersion.toStdString(), OSName.toStdString(), kestal::downloadHosts());
    // Logged before the early return, so a check that offers nothing leaves a trace as well.
    logDecision(answer, decision);
    if (!decision.offer)
        return;
    // 6 is the code of Yes in MyMessageDialog's table. No, or Escape, gives 7 and leaves the
    // program running. The captions fit because Yes precedes No in that table.
    if (MyMessageDialog(Question, QMessageBox::Information, {QMessageBox::Yes, QMessageBox::No},
                        {QStringLiteral("Oui"), QStringLiteral("Non")}) != 6)
        return;
    // An announcement, not a second question: the result of exec() is not read, so the download
    // page opens however the notice is closed.
    QMessageBox notice(QMessageBox::Information, NoticeTitle, NoticeText, QMessageBox::Ok, this);
    notice.exec();
    // StrictMode makes QUrl reject a malformed address instead of correcting it, so what is opened
    // is the address the decision carried.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(decision.downloadUrl), QUrl::StrictMode));
    close();
}

// Runs the same blocking check on demand; at login it runs before the LoginEC worker starts, so
// its dialogs hold that request back.
void TForm1::UpdateCheckButtonClick() {
    UpdateCheck();
}
