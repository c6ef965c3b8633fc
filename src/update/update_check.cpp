// Asks the version service for the current desktop version and offers its download.
#include "app/blank_text.h"
#include "app/form1.h"
#include "service/key_value.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const QString Question = QStringLiteral(
    "Une nouvelle version est disponible !\nVoulez-vous la télécharger maintenant ?");
const QString NoticeTitle = QStringLiteral("Velmora ORVANE - Mise à jour du programme");
const QString NoticeText = QStringLiteral(
    "Vous allez être redirigé vers le site de téléchargement.\nLe programme va se terminer pour "
    "que vous puissiez procéder à l'installation de sa mise à jour.");

// Only a web address is handed to the browser, never a local file or another scheme.
bool isWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

void TForm1::UpdateCheck() {
    std::string answer;
    ProxyHttpGetURL(VersionServiceURL(), QString(), answer);
    const kestal::Lines lines = kestal::SplitLines(answer);
    const QString lastVersion = QString::fromStdString(kestal::ExtractValue(lines, "LastVersion"));
    if (lastVersion == QLatin1String("-1") || TrimBlanks(lastVersion) == TrimBlanks(AppVersion))
        return;
    if (MyMessageDialog(Question, QMessageBox::Information, {QMessageBox::Yes, QMessageBox::No},
                        {QStringLiteral("Oui"), QStringLiteral("Non")}) != 6)
        return;
    QMessageBox notice(QMessageBox::Information, NoticeTitle, NoticeText, QMessageBox::Ok, this);
    notice.exec();
    const char* key = OSName == QLatin1String("MacOSX") ? "URLMacOSX" : "URLWindows";
    const QString address = QString::fromStdString(kestal::ExtractValue(lines, key));
    if (isWebAddress(address))
        QDesktopServices::openUrl(QUrl(address));
    close();
}

void TForm1::UpdateCheckButtonClick() {
    UpdateCheck();
}
