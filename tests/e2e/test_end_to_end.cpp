// Whole visits of a customer: the real window, driven with mouse and keyboard events,
// against the local stand-in of the three services on 127.0.0.1.
#include "demo-service/demo_server.h"
#include "demo-service/endpoints_file.h"
#include "service/worker/calls_running.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QtTest>
#include <functional>
#include <memory>
#include <sstream>

using kestal::test::TempConfigDir;

namespace {

constexpr int ServiceWait = 30000;

const QString MenuHeading = QStringLiteral("Que concerne votre demande ?");
const QString LoginRefused = QStringLiteral(
    "\n\nL'identification est erronée.\nVeuillez vérifier votre identifiant et mot de passe");
const QString UpdateQuestion = QStringLiteral(
    "Une nouvelle version est disponible !\nVoulez-vous la télécharger maintenant ?");

// The stand-in services with a state folder of their own; the request log is kept in
// memory, away from the test's output.
class StandIn {
public:
    explicit StandIn(bool announceUpdate = false) {
        kestal::demo::DemoOptions options;
        options.stateDir = state_.path().toStdString();
        options.announceUpdate = announceUpdate;
        server_ = std::make_unique<kestal::demo::DemoServer>(options, log_);
    }
    const kestal::demo::Endpoints& endpoints() const { return server_->endpoints(); }

private:
    QTemporaryDir state_;
    std::ostringstream log_;
    std::unique_ptr<kestal::demo::DemoServer> server_;
};

// Answers the modal boxes that open while it lives, in order, and closes any box beyond
// the expected ones, keeping its text so that the test can fail on it instead of hanging.
class ModalAnswers {
public:
    using Answer = std::function<void(QMessageBox&)>;

    explicit ModalAnswers(QList<Answer> answers = {}) : answers_(std::move(answers)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerOpenBox(); });
        timer_.start();
    }
    const QStringList& texts() const { return texts_; }
    QStringList unexpected() const { return texts_.mid(expected_); }

private:
    void answerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts_ << box->text();
        if (answers_.isEmpty()) {
            box->reject();
            return;
        }
        ++expected_;
        answers_.takeFirst()(*box);
    }

    QList<Answer> answers_;
    QStringList texts_;
    qsizetype expected_ = 0;
    QTimer timer_;
};

void pressButtonCaptioned(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == caption)
            return button->click();
    box.reject();
}

// Receives the address that the client hands to the web browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl"); }
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened << url; }
};

bool click(QWidget* control) {
    if (!TForm1::visible(control))
        return false;
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

const TCompetenceItem* entryTitled(const TForm1& form, const QString& title) {
    for (const TCompetenceItem& item : form.Competences)
        if (item.Title == title)
            return &item;
    return nullptr;
}

// Titles of the menu rows on screen, top to bottom.
QStringList shownRows(const TForm1& form) {
    QMap<int, QString> rows;
    for (const TCompetenceItem& item : form.Competences)
        if (item.CaptionLabel && TForm1::visible(item.CaptionLabel))
            rows.insert(item.CaptionLabel->y(), item.Title);
    return rows.values();
}

QString settingsValue(const QString& configText, const QString& key) {
    for (const QString& line : configText.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(key + '='))
            return trimmed.mid(key.size() + 1);
    }
    return QStringLiteral("<missing>");
}

std::unique_ptr<TForm1> openWindow() {
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void typeCredentials(TForm1& form, const QString& email, const QString& password) {
    QTest::keyClicks(form.Edit1, email);
    QTest::keyClicks(form.Edit2, password);
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstVisitRequestsACallBack();
    void returningCustomerGoesStraightToTheMenu();
    void wrongPasswordOffersRetry();
    void updateOffer_data();
    void updateOffer();

private:
    std::unique_ptr<StandIn> standIn_;
    // Shared by the first visit and the returning customer's start, which reads what the
    // first visit remembered.
    std::unique_ptr<TempConfigDir> visitConfig_;
    std::unique_ptr<TForm1> form_;
};

void TestEndToEnd::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    standIn_ = std::make_unique<StandIn>();
    kestal::demo::pointClientAt(standIn_->endpoints());
    visitConfig_ = std::make_unique<TempConfigDir>();
}

// A window goes only once its workers are gone: they hand their steps to it.
void TestEndToEnd::cleanup() {
    QTRY_VERIFY_WITH_TIMEOUT(!callsRunning(), ServiceWait);
    form_.reset();
}

void TestEndToEnd::firstVisitRequestsACallBack() {
    ModalAnswers modals;
    form_ = openWindow();
    QVERIFY(form_);
    QVERIFY(TForm1::visible(form_->imgValiderLoginButton));
    typeCredentials(*form_, "client@exemple.fr", "orvane2014");
    QVERIFY(click(form_->imgValiderLoginButton));

    QTRY_VERIFY_WITH_TIMEOUT(
        TForm1::visible(form_->CompChooseLabel) && !form_->Competences.isEmpty(), ServiceWait);
    QCOMPARE(form_->Label2->text(), "Bienvenue M. Exemple !");
    QVERIFY(TForm1::visible(form_->ChangeUser));
    QVERIFY(!TForm1::visible(form_->Edit1));
    QCOMPARE(form_->CompChooseLabel->text(), MenuHeading);
    QCOMPARE(shownRows(*form_),
             (QStringList{"Ma commande", "Service après-vente", "Ma facture",
                          "Ma carte de fidélité", "Mon compte client", "Autre demande"}));
    // Every icon came from the service into the cache and shows.
    for (const TCompetenceItem& item : form_->Competences) {
        QVERIFY2(QFileInfo(visitConfig_->configDir() + item.IconFile).size() > 0,
                 qPrintable(item.Title));
        QVERIFY2(!item.IconImage->picture().isNull(), qPrintable(item.Title));
    }
    const QString config = visitConfig_->readConfig();
    QCOMPARE(settingsValue(config, "ID"), "1234");
    QCOMPARE(settingsValue(config, "Name"), "M. Exemple");

    const TCompetenceItem* group = entryTitled(*form_, "Ma commande");
    QVERIFY(group);
    QVERIFY(click(group->CaptionLabel));
    QCOMPARE(form_->CompChooseLabel->text(), "Ma commande");
    QVERIFY(TForm1::visible(form_->BackComp));
    QCOMPARE(shownRows(*form_),
             (QStringList{"Suivre ma commande", "Modifier ma commande", "Retour et échange"}));

    const TCompetenceItem* topic = entryTitled(*form_, "Suivre ma commande");
    QVERIFY(topic);
    QVERIFY(click(topic->IconImage));
    QCOMPARE(form_->SelectedCompetence, "CMD_SUIVI");
    QCOMPARE(form_->CompChooseLabel->text(), "Suivre ma commande");
    QVERIFY(form_->CompChooseLabel->font().bold());
    QCOMPARE(form_->MessageLabel->text(),
             "Vous allez être recontacté par un conseiller Orvane\nau numéro suivant : "
             "\n\n612345678\n\nSouhaitez-vous lancer le rappel ?");
    QVERIFY(shownRows(*form_).isEmpty());
    QVERIFY(TForm1::visible(form_->imgNonMerciButton));

    QVERIFY(click(form_->imgRappelezMoiButton));
    QTRY_VERIFY_WITH_TIMEOUT(TForm1::visible(form_->imgQuitterButton), ServiceWait);
    QCOMPARE(form_->MessageLabel->text(), "\n\nVotre demande de rappel a bien été enregistrée.");
    QVERIFY(TForm1::visible(form_->MessageLabel));
    QVERIFY(!TForm1::visible(form_->imgReessayerButton));
    QTRY_VERIFY_WITH_TIMEOUT(!TForm1::visible(form_->LoaderAnim), ServiceWait);

    QVERIFY(click(form_->imgQuitterButton));
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), ServiceWait);
    QCOMPARE(modals.texts(), QStringList());
}

void TestEndToEnd::returningCustomerGoesStraightToTheMenu() {
    QVERIFY2(settingsValue(visitConfig_->readConfig(), "ID") == "1234",
             "the first visit remembers the customer");
    ModalAnswers modals;
    form_ = openWindow();
    QVERIFY(form_);
    QCOMPARE(form_->Label2->text(), "Bonjour M. Exemple");
    QVERIFY(TForm1::visible(form_->ChangeUser));
    QVERIFY(!TForm1::visible(form_->Edit1));
    QVERIFY(!TForm1::visible(form_->imgValiderLoginButton));

    QTRY_VERIFY_WITH_TIMEOUT(
        TForm1::visible(form_->CompChooseLabel) && !shownRows(*form_).isEmpty(), ServiceWait);
    QVERIFY(!form_->StartDelayedTimer->isActive());
    QCOMPARE(form_->CompChooseLabel->text(), MenuHeading);
    QCOMPARE(shownRows(*form_).size(), 6);
    QVERIFY(!TForm1::visible(form_->Edit1));
    QCOMPARE(modals.texts(), QStringList());

    // Logging out forgets the customer for the next start.
    QVERIFY(click(form_->ChangeUser));
    QVERIFY(TForm1::visible(form_->Edit1));
    QVERIFY(shownRows(*form_).isEmpty());
    QCOMPARE(settingsValue(visitConfig_->readConfig(), "ID"), "");
}

void TestEndToEnd::wrongPasswordOffersRetry() {
    TempConfigDir config;
    ModalAnswers modals;
    form_ = openWindow();
    QVERIFY(form_);
    typeCredentials(*form_, "client@exemple.fr", "mauvais");
    QTest::keyClick(form_->Edit2, Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(TForm1::visible(form_->imgReessayerButton), ServiceWait);
    QCOMPARE(form_->MessageLabel->text(), LoginRefused);
    QVERIFY(TForm1::visible(form_->MessageLabel));
    QVERIFY(!TForm1::visible(form_->CompChooseLabel));
    QVERIFY(!TForm1::visible(form_->ChangeUser));
    QCOMPARE(form_->RetryAction, "RELOG");
    QCOMPARE(settingsValue(config.readConfig(), "ID"), "<missing>");

    // The retry returns to the login screen with what was typed.
    QVERIFY(click(form_->imgReessayerButton));
    QVERIFY(TForm1::visible(form_->Edit1));
    QCOMPARE(form_->Edit1->text(), "client@exemple.fr");
    QCOMPARE(form_->Edit2->text(), "mauvais");
    QVERIFY(!TForm1::visible(form_->MessageLabel));
    QCOMPARE(modals.texts(), QStringList());
}

void TestEndToEnd::updateOffer_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("declined, the login goes on") << false;
    QTest::newRow("accepted, the browser opens and the window closes") << true;
}

void TestEndToEnd::updateOffer() {
    QFETCH(bool, accept);
    TempConfigDir config;
    StandIn announcing(true);
    qputenv("KESTAL_VERSION_URL", QByteArray::fromStdString(announcing.endpoints().versionUrl));
    const auto restoreVersionUrl = qScopeGuard([this] {
        QTRY_VERIFY_WITH_TIMEOUT(!callsRunning(), ServiceWait);
        kestal::demo::pointClientAt(standIn_->endpoints());
    });
    BrowserStandIn browser;
    QList<ModalAnswers::Answer> answers{[accept](QMessageBox& box) {
        pressButtonCaptioned(box, accept ? QStringLiteral("Oui") : QStringLiteral("Non"));
    }};
    if (accept)
        answers << [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); };
    ModalAnswers modals(answers);
    form_ = openWindow();
    QVERIFY(form_);
    typeCredentials(*form_, "client@exemple.fr", "orvane2014");
    QVERIFY(click(form_->imgValiderLoginButton));

    // The check waits for its answer while the window goes on.
    QTRY_COMPARE_WITH_TIMEOUT(modals.texts().value(0), UpdateQuestion, ServiceWait);
    QCOMPARE(modals.unexpected(), QStringList());
    if (accept) {
        QTRY_COMPARE_WITH_TIMEOUT(modals.texts().size(), 2, ServiceWait);
        // The stand-in's download of this build's platform.
#if defined(Q_OS_WIN)
        const QUrl download(
            "https://telechargement.orvane.example/kestal/1.2/kestal-1.2-setup.exe");
#else
        const QUrl download(
            "https://telechargement.orvane.example/kestal/1.2/kestal_1.2_amd64.deb");
#endif
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened, QList<QUrl>{download}, ServiceWait);
        QVERIFY(!form_->isVisible());
    } else {
        QCOMPARE(modals.texts().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!shownRows(*form_).isEmpty(), ServiceWait);
        QVERIFY(browser.opened.isEmpty());
        QVERIFY(form_->isVisible());
    }
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
