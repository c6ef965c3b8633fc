// Asks the version service for the current desktop version and offers its download.
#include "app/form1.h"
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

} // namespace

void TForm1::UpdateCheck() {
    std::string answer;
    ProxyHttpGetURL(VersionServiceURL(), QString(), answer);
    const kestal::UpdateDecision decision =
        kestal::decideUpdate(answer, AppVersion.toStdString(), OSName.toStdString());
    if (!decision.offer)
        return;
    if (MyMessageDialog(Question, QMessageBox::Information, {QMessageBox::Yes, QMessageBox::No},
                        {QStringLiteral("Oui"), QStringLiteral("Non")}) != 6)
        return;
    QMessageBox notice(QMessageBox::Information, NoticeTitle, NoticeText, QMessageBox::Ok, this);
    notice.exec();
    if (!decision.downloadUrl.empty())
        QDesktopServices::openUrl(QUrl(QString::fromStdString(decision.downloadUrl)));
    close();
}

void TForm1::UpdateCheckButtonClick() {
    UpdateCheck();
}
