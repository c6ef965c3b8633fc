// Asks the version service for the current desktop version and offers its download.
#include "app/form1.h"
#include "app/off_main_thread.h"
#include "app/user_input_hold.h"
#include "service/log_categories.h"
#include "service/settings/endpoints.h"
#include "service/transport/transport_setup.h"
#include "service/update/download_address.h"
#include "service/update/update_decision.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>
#include <utility>

namespace {

const QString Question = QStringLiteral(
    "Une nouvelle version est disponible !\nVoulez-vous la télécharger maintenant ?");
const QString NoticeTitle = QStringLiteral("Velmora ORVANE - Mise à jour du programme");
const QString NoticeText = QStringLiteral(
    "Vous allez être redirigé vers le site de téléchargement.\nLe programme va se terminer pour "
    "que vous puissiez procéder à l'installation de sa mise à jour.");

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
// runs its `then` after the running one's. The whole check, a slow load of the network
// module included, is bounded by one read time-out, not by the longer bound of the others.
void TForm1::UpdateCheck(std::function<void()> then) {
    if (then)
        afterUpdateCheck_.push_back(std::move(then));
    if (updateCheckHold_)
        return;
    updateCheckHold_ = std::make_unique<UserInputHold>();
    const std::uint64_t check = ++updateChecks_;
    kestal::TransportOptions options = kestal::transportFor(UseProxy, IniPropStorage1.file());
    options.exchangeLimit = options.readTimeout;
    options.label = {"version", "version check"};
    struct Exchange {
        std::string answer;
        std::int32_t startTime = 0;
        std::atomic<bool> givenUp{false};
    };
    auto exchange = std::make_shared<Exchange>();
    options.abandoned = [exchange] { return exchange->givenUp.load(); };
    runOffMainThread(
        this,
        [options, url = VersionServiceURL().toStdString(), exchange] {
            kestal::ProxyHttpGetURL(options, url, std::string(), exchange->answer,
                                    exchange->startTime);
        },
        [this, exchange, check] {
            if (check != updateChecks_ || !updateCheckHold_)
                return; // given up already
            RequestStartTime = exchange->startTime;
            endUpdateCheck(exchange->answer);
        });
    QTimer::singleShot(options.readTimeout, this, [this, exchange, check] {
        if (check != updateChecks_ || !updateCheckHold_)
            return;
        exchange->givenUp = true;
        endUpdateCheck(std::string());
    });
}

bool TForm1::updateCheckRunning() const {
    return updateCheckHold_ != nullptr;
}

void TForm1::endUpdateCheck(const std::string& answer) {
    updateCheckHold_.reset();
    endDragHeldDuringCheck();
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
    notice.exec();
    QDesktopServices::openUrl(QUrl(QString::fromStdString(decision.downloadUrl), QUrl::StrictMode));
    close();
}

// A drag whose button was let go during the check: the release was dropped with the rest,
// so the window would otherwise stay stuck to the pointer.
void TForm1::endDragHeldDuringCheck() {
    if (Dragging && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        FormMouseUp(this, Qt::LeftButton, Qt::NoModifier, DragOffsetX, DragOffsetY);
}

void TForm1::UpdateCheckButtonClick() {
    UpdateCheck();
}
