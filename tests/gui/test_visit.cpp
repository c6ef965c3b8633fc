// The call-back request end to end against fake services: salt, eligibility and topic list,
// the icon cache, the menu, the confirmation and the call-back, the returning customer.
#include "service/callback/icon_cache.h"
#include "service/callback/request_password.h"
#include "service/worker/call_thread.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"

#include <QtTest>

using namespace kestal::test;

namespace {

// Twelve spaces and the digits make 16 characters. The request bodies are compared with this
// string as it stands, so the padding is part of the Id that goes over the wire and into the
// password calculation.
const std::string Id = std::string(12, ' ') + "1234";
// Expected in two cases: an eligibility answer that cannot be parsed, and a run of salts none of
// which gives a full-length password.
const QString Unreadable = "\n\nUn problème est survenu. Merci de réessayer plus tard.";
// QString::arg puts the phone number in place of %1, or "-1" where the answer carried none.
const QString Confirmation = "Vous allez être recontacté par un conseiller Orvane\nau numéro "
                             "suivant : \n\n%1\n\nSouhaitez-vous lancer le rappel ?";

// A tree over three levels: a group with a topic and a sub-group holding a topic, and a
// top-level topic.
std::string topicAnswer(const FakeServices& services, const std::string& numTel = "+33612345678") {
    // The order of the lines below gives each entry its index in Competences, which the tests use
    // directly: 0 Ma commande, 1 Suivre ma commande, 2 Retours, 3 Retourner un produit, 4 Ma
    // facture. The last field is the level: 0, 1, 1, 2, 0. Inserting or moving a line shifts those
    // indexes throughout the tests.
    const std::string icons = services.callbackUrl("/icons/");
    return eligibleAnswer({groupLine(icons + "commande", "Ma commande", 0),
                           topicLine("SUIVI", icons + "livraison", "Suivre ma commande", 1),
                           // A group line with empty fields around its title.
                           icons + "retour;;Retours;;1",
                           topicLine("RET1", icons + "retour", "Retourner un produit", 2),
                           topicLine("FACT", icons + "facture", "Ma facture", 0)},
                          numTel);
}

// Visibility is read from the caption alone, and titles come out in list order, so a test can
// compare the whole visible menu with one list.
QStringList shownTitles(const TForm1& form) {
    QStringList titles;
    for (const TCompetenceItem& item : form.Competences)
        if (TForm1::visible(item.CaptionLabel))
            titles << item.CaptionLabel->text();
    return titles;
}

// Does nothing unless the environment variable is set. Its value is the target folder, which must
// already exist: the result of the save is ignored, so a wrong path does not fail the test.
void save(QWidget& form, const char* name) {
    if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
        form.grab().save(qEnvironmentVariable("KESTAL_SCREENSHOTS") + "/" + name + ".png");
}

// Searches from the newest request back, because a visit sends some requests, such as the salt
// request, more than once. With no match it returns a default-constructed record, so a failed
// search shows up in the caller's comparisons.
RecordedRequest lastRequest(const FakeServices& services, const std::string& wanted) {
    const auto requests = services.callbackRequests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (summary(*it) == wanted)
            return *it;
    return {};
}

// Recomputes the password from the salt and Id found in the request itself, so it works for the
// eligibility request and the call-back alike, whatever salt each one used.
bool passwordMatches(const RecordedRequest& request) {
    const std::string salt = formField(request.body, "Salt");
    std::string expected =
        kestal::CalculatedPassword(salt, formField(request.body, "Id"), TestKeySuffix);
    // The Pwd field is compared in its escaped form, so the expected value is escaped too: "a+b/c"
    // becomes "a%2Bb/c", then "a%2Bb%2Fc". Searching on from at + 3 skips the three characters
    // just written.
    for (auto [from, to] : {std::pair{"+", "%2B"}, std::pair{"/", "%2F"}})
        for (std::size_t at = expected.find(from); at != std::string::npos;
             at = expected.find(from, at + 3))
            expected.replace(at, 1, to);
    // Both sides come from the same calculation, so equality alone would also hold for a password
    // that is too short; the length is therefore checked as well.
    return formField(request.body, "Pwd") == expected && expected.size() >= 24;
}

// A remembered customer's start, run at once instead of after the delay.
std::unique_ptr<TForm1> rememberedStart(FakeServices& services) {
    // The customer is stored before the form is constructed, so that the form starts as a
    // returning customer's. The caller must have set the fake answers by now, since the visit runs
    // up to the menu in here.
    services.config().rememberCustomer();
    auto form = std::make_unique<TForm1>();
    form->show();
    form->StartDelayedTimerTimer();
    // QVERIFY returns without a value and cannot be used in a function that returns a pointer. A
    // null result reports the time-out instead, and callers check it before they dereference.
    if (!waitForWorkers())
        return nullptr;
    return form;
}

} // namespace

// Each test has its own FakeServices, declared before the form so that it is destroyed after it: a
// form never outlives the services it talks to. Slots ending in _data supply the rows for the slot
// of the same name.
class TestVisit : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test and each data row, failed ones included, so that a worker
    // left by one does not run on into the next.
    void cleanup() { QVERIFY(waitForWorkers()); }

    // One long walk in which each step starts from the screen the previous one left; the steps
    // cannot be reordered or run alone.
    void wholeVisit() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        services.eligibilityAnswer = topicAnswer(services);
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QVERIFY(waitForWorkers());
        // The whole sequence is fixed, in order. Five entries cause only four icon requests,
        // because "Retours" and "Retourner un produit" share the icon "retour". Icons of entries
        // below the top level are fetched now too, not when their group is opened.
        QCOMPARE(services.log(),
                 (std::vector<std::string>{
                     "GET /CheckDesktopVersion", "POST LoginEC", "GET /button",
                     "POST /button ELIGIBILITE", "GET /icons/commande_33x30.png",
                     "GET /icons/livraison_33x30.png", "GET /icons/retour_33x30.png",
                     "GET /icons/facture_33x30.png"}));
        const RecordedRequest eligibility = lastRequest(services, "POST /button ELIGIBILITE");
        // Salt and password are copied from the body under test, so this line checks the field
        // order, the padding and the fixed fields. The password's value is checked by the next
        // line.
        QCOMPARE(eligibility.body, "Id=" + Id + "&Salt=" + formField(eligibility.body, "Salt") +
                                       "&Pwd=" + formField(eligibility.body, "Pwd") +
                                       "&KestalDigital=1&Methode=ELIGIBILITE");
        QVERIFY(passwordMatches(eligibility));
        // The real target ends in a bare question mark, which the summary used for the log leaves
        // out.
        QCOMPARE(lastRequest(services, "GET /icons/commande_33x30.png").target,
                 std::string("/icons/commande_33x30.png?"));
        // The icon cache: one file per icon name, named after its MD5 digest.
        for (const char* name :
             {"commande_33x30.png", "livraison_33x30.png", "retour_33x30.png", "facture_33x30.png"})
            QVERIFY(
                QFile::exists(form.ConfigDir + QString::fromStdString(kestal::iconFileName(name))));
        // The digest is taken over the icon's name with its size suffix, without the server's
        // path, and written in hexadecimal.
        QCOMPARE(
            QString::fromStdString(kestal::iconFileName("commande_33x30.png")),
            QString(
                QCryptographicHash::hash("commande_33x30.png", QCryptographicHash::Md5).toHex()) +
                ".png");
        // The service sent "+33612345678"; the number is kept without its "+33" prefix.
        QCOMPARE(form.PhoneNumber, QString("612345678"));
        QCOMPARE(form.Competences.size(), 5);
        // Entry 3 is at level 2 and follows entry 2 at level 1, so entry 2 is its parent.
        QCOMPARE(form.Competences[3].ParentIndex, 2);
        // The hand-written line "retour;;Retours;;1" has empty fields on both sides of its title:
        // the title must still be found, and the code stay empty, which marks a group and not a
        // topic.
        QCOMPARE(form.Competences[2].Title, QString("Retours"));
        QVERIFY(form.Competences[2].Code.isEmpty());

        // Top level: the two entries without a parent, in rows 0 and 1.
        QVERIFY(TForm1::visible(form.CompChooseLabel));
        QCOMPARE(form.CompChooseLabel->text(), QString("Que concerne votre demande ?"));
        QCOMPARE(shownTitles(form), (QStringList{"Ma commande", "Ma facture"}));
        // "Ma facture" is entry 4 but stands in row 1, as rows count only the entries shown. Rows
        // are 30 pixels apart starting at 120, so row 1 is at 120 + 30 = 150, and the caption sits
        // 8 lower, at 158.
        QCOMPARE(form.Competences[4].IconImage->geometry(), QRect(105, 150, 33, 30));
        QCOMPARE(form.Competences[4].BackShape->geometry(), QRect(60, 150, 330, 30));
        QCOMPARE(form.Competences[4].CaptionLabel->pos(), QPoint(140, 158));
        QVERIFY(!TForm1::visible(form.BackComp));
        save(form, "menu");

        // Into the group, then its sub-group.
        click(form.Competences[0].CaptionLabel);
        // Only direct children appear: entries 1 and 2 at level 1. Entry 3, one level deeper,
        // stays hidden.
        QCOMPARE(shownTitles(form), (QStringList{"Suivre ma commande", "Retours"}));
        QCOMPARE(form.CompChooseLabel->text(), QString("Ma commande"));
        // The Tag holds the index of the entry that the back control leads to, with -1 for the top
        // level.
        QCOMPARE(form.BackComp->Tag, -1);
        QCOMPARE(form.BackComp->toolTip(), QString("Revenir à l'accueil"));
        save(form, "group");
        // The icon is clicked here where the caption was before: both must open an entry.
        click(form.Competences[2].IconImage);
        QCOMPARE(shownTitles(form), (QStringList{"Retourner un produit"}));
        // Entry 3 is alone on this page, so it moves up to row 0: 120 + 8 = 128.
        QCOMPARE(form.Competences[3].CaptionLabel->pos(), QPoint(140, 128));
        QCOMPARE(form.BackComp->toolTip(), QString("Revenir au menu \"Ma commande\""));
        QCOMPARE(form.BackComp->Tag, 0);

        // A level-2 topic: the confirmation.
        click(form.Competences[3].CaptionLabel);
        QVERIFY(shownTitles(form).isEmpty());
        QCOMPARE(form.SelectedCompetence, QString("RET1"));
        QCOMPARE(form.BackComp->toolTip(), QString("Revenir au menu \"Retours\""));
        QCOMPARE(form.CompChooseLabel->text(), QString("Retourner un produit"));
        // Red and bold set the chosen topic's title apart from a group's heading; going back must
        // undo both, as checked below.
        QCOMPARE(form.CompChooseLabel->fontColor(), QColor(255, 0, 0));
        QVERIFY(form.CompChooseLabel->font().bold());
        QCOMPARE(form.MessageLabel->text(), Confirmation.arg("612345678"));
        QVERIFY(TForm1::visible(form.imgRappelezMoiButton));
        QVERIFY(TForm1::visible(form.imgNonMerciButton));
        save(form, "topic");

        // Back to the sub-group, as if it had been clicked.
        click(form.BackComp);
        QCOMPARE(shownTitles(form), (QStringList{"Retourner un produit"}));
        // Going back must also drop the chosen code, or a topic the customer has left would still
        // count as selected.
        QVERIFY(form.SelectedCompetence.isEmpty());
        QVERIFY(!TForm1::visible(form.MessageLabel));
        QCOMPARE(form.CompChooseLabel->fontColor(), QColor(128, 128, 128));
        QVERIFY(!form.CompChooseLabel->font().bold());
        // The topic is chosen again because going back cleared it, and the call-back needs its
        // code.
        click(form.Competences[3].IconImage);

        // "Rappelez-moi !" with a new salt.
        click(form.imgRappelezMoiButton);
        // Checked before waiting for the workers: the controls must vanish on the click itself, so
        // that a second click cannot send a second request.
        QVERIFY(!TForm1::visible(form.imgRappelezMoiButton));
        QVERIFY(!TForm1::visible(form.BackComp));
        QVERIFY(waitForWorkers());
        const auto all = services.callbackRequests();
        const RecordedRequest dring = all.back();
        // The request just before the call-back is the one for its salt. The salt of the
        // eligibility request is not reused, as the comparison below confirms.
        QCOMPARE(summary(all.at(all.size() - 2)), std::string("GET /button"));
        QCOMPARE(formField(dring.body, "Methode"), std::string("DRING"));
        QVERIFY(dring.body.ends_with("&KestalDigital=1&Methode=DRING&Competence=RET1"));
        QVERIFY(passwordMatches(dring));
        QVERIFY(formField(dring.body, "Salt") != formField(eligibility.body, "Salt"));
        QCOMPARE(form.MessageLabel->text(), QString("\n\nDemande enregistrée"));
        QVERIFY(TForm1::visible(form.imgQuitterButton));
        QVERIFY(!TForm1::visible(form.imgReessayerButton));
        QCOMPARE(form.CompChooseLabel->text(), QString("Retourner un produit"));
        save(form, "sent");
    }

    void hoverAndIconGrowth() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        const auto started = rememberedStart(services);
        QVERIFY(started);
        TForm1& form = *started;
        TCompetenceItem& item = form.Competences[0];
        QCOMPARE(item.IconImage->width(), 33);
        QCOMPARE(form.Competences[3].IconImage->width(), 33);
        // Enter is sent for the icon and leave for the caption, since either control must lead to
        // the same entry.
        form.OnCompetenceEnter(item.IconImage);
        QCOMPARE(item.CaptionLabel->fontColor(), QColor(Qt::white));
        // Qt paints a label's Window colour only when autoFillBackground is on, so the flag is
        // checked along with the colour.
        QVERIFY(item.CaptionLabel->autoFillBackground());
        QCOMPARE(item.CaptionLabel->palette().color(QPalette::Window), QColor(255, 0, 0));
        form.OnCompetenceLeave(item.CaptionLabel);
        QCOMPARE(item.CaptionLabel->fontColor(), QColor(Qt::black));
        QVERIFY(!item.CaptionLabel->autoFillBackground());
    }

    // An empty message means that the message label stays hidden, and an empty retry that no retry
    // button is offered. Otherwise retry names the step that the button repeats.
    void eligibilityOutcomes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("retry");
        QTest::newRow("not eligible") << "Statut:OK\nEligibiliteKestalDigital:0\nMessage:Non"
                                      << "\n\nNon"
                                      << "";
        // A refusal without a Message line shows "-1" in its place, and is not offered for retry.
        QTest::newRow("KO without message") << "Statut:KO\n"
                                            << "\n\n-1"
                                            << "";
        QTest::newRow("other status shows nothing") << "Statut:Maintenance\nMessage:x"
                                                    << ""
                                                    << "";
        // This row and the two after it are eligible answers with a bad topic line. One such line
        // spoils the whole answer: no partial menu is shown, and the customer may ask again.
        QTest::newRow("level not a number")
            << "Statut:OK\nEligibiliteKestalDigital:1\nComp1:A;icon;Titre;x" << Unreadable
            << "GetElig";
        QTest::newRow("level out of range")
            << "Statut:OK\nEligibiliteKestalDigital:1\nComp1:A;icon;Titre;11" << Unreadable
            << "GetElig";
        QTest::newRow("null topic with no level")
            << "Statut:OK\nEligibiliteKestalDigital:1\nComp1:A;NULL;Titre" << Unreadable
            << "GetElig";
    }
    void eligibilityOutcomes() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, retry);
        FakeServices services;
        services.eligibilityAnswer = answer.toStdString();
        const auto started = rememberedStart(services);
        QVERIFY(started);
        TForm1& form = *started;
        QCOMPARE(TForm1::visible(form.MessageLabel), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(form.MessageLabel->text(), message);
        QCOMPARE(TForm1::visible(form.imgReessayerButton), !retry.isEmpty());
        QCOMPARE(form.RetryAction, retry);
        // Whatever the outcome, the waiting animation must have ended and no menu heading may be
        // left showing.
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        QVERIFY(!TForm1::visible(form.CompChooseLabel));
    }

    void missingPhoneNumberShowsMinusOne() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services, "");
        const auto started = rememberedStart(services);
        QVERIFY(started);
        TForm1& form = *started;
        // Entry 4 is a topic at the top level, so a single click reaches the confirmation.
        click(form.Competences[4].CaptionLabel);
        QCOMPARE(form.MessageLabel->text(), Confirmation.arg("-1"));
    }

    void shortPasswords_data() {
        QTest::addColumn<int>("shortOnes");
        QTest::addColumn<bool>("succeeds");
        // The number counts the salts that give a short password before one gives a full one. 100
        // is far above the ten attempts the program makes, so in the second row no attempt
        // succeeds.
        QTest::newRow("three short, then a full one") << 3 << true;
        QTest::newRow("always short") << 100 << false;
    }
    void shortPasswords() {
        QFETCH(int, shortOnes);
        QFETCH(bool, succeeds);
        FakeServices services;
        // Atomic because the fake server asks for salts on its own thread while the test reads the
        // count on this one.
        std::atomic<int> issued{0};
        services.nextSalt = [&] {
            const int n = issued++;
            return n < shortOnes ? shortSaltFor(Id, n * 1000) : fullSaltFor(Id);
        };
        services.eligibilityAnswer = topicAnswer(services);
        services.config().rememberCustomer();
        TForm1 form;
        form.show();
        // Read before the start, because each failed attempt adds a dot to this label.
        const QString version = form.VersionLabel->text();
        form.StartDelayedTimerTimer();
        QVERIFY(waitForWorkers());
        // Three short salts and the full one make 4 requests and 3 dots. With short salts only,
        // the program stops after 10 requests, which leave 9 dots.
        const int salts = succeeds ? shortOnes + 1 : 10;
        QCOMPARE(issued.load(), salts);
        QCOMPARE(form.VersionLabel->text(), version + QString(salts - 1, '.'));
        if (succeeds) {
            QVERIFY(passwordMatches(lastRequest(services, "POST /button ELIGIBILITE")));
            QVERIFY(TForm1::visible(form.CompChooseLabel));
        } else {
            QCOMPARE(form.MessageLabel->text(), Unreadable);
            QCOMPARE(form.RetryAction, QString("GetElig"));
            QVERIFY(TForm1::visible(form.imgReessayerButton));
            // The last request is still one for a salt: no eligibility request goes out with a
            // short password.
            QCOMPARE(services.log().back(), std::string("GET /button"));
        }
    }

    void iconFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("<html>404</html>");
        QTest::newRow("empty") << 200 << QByteArray();
        // A body that begins like a picture and is served as image/png, but cannot be decoded,
        // must be treated like a missing icon.
        QTest::newRow("not a picture") << 200 << QByteArray("GIF89a....");
    }
    void iconFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeServices services;
        // The lambda refers to status and body, which are declared before the services and so
        // outlive them.
        services.icon = [&](const RecordedRequest&) {
            return Reply(status, body.toStdString(), "image/png");
        };
        services.eligibilityAnswer = topicAnswer(services);
        services.config().rememberCustomer();
        {
            TForm1 form;
            form.show();
            form.StartDelayedTimerTimer();
            QVERIFY(waitForWorkers());
            // The menu is complete without its icons: a failed icon costs only its picture.
            QCOMPARE(shownTitles(form), (QStringList{"Ma commande", "Ma facture"}));
            QVERIFY(form.Competences[0].IconImage->picture().isNull());
            QCOMPARE(QDir(form.ConfigDir).entryList(QStringList{"*.png"}), QStringList());
        }
        // Nothing was cached, and the icon that failed is not asked for again in this run,
        // however well its server answers now: it waits for the next start.
        services.icon = nullptr;
        // Two new forms in the same process show that the failure is remembered beyond the form
        // that met it. The count below covers all three visits, and the icon was requested once.
        for (int visit = 0; visit < 2; ++visit) {
            TForm1 form;
            form.StartDelayedTimerTimer();
            QVERIFY(waitForWorkers());
            QVERIFY(form.Competences[0].IconImage->picture().isNull());
        }
        const auto log = services.log();
        QCOMPARE(std::count(log.begin(), log.end(), std::string("GET /icons/commande_33x30.png")),
                 1);
    }

    void unwritableCacheDoesNotStopTheVisit() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        services.config().rememberCustomer();
        // The form is made first because its ConfigDir says where to put the obstacle; the visit
        // starts only afterwards, by the direct call to the timer's handler.
        TForm1 form;
        // Where the cache file should go stands a folder: the write fails.
        QVERIFY(QDir().mkpath(form.ConfigDir +
                              QString::fromStdString(kestal::iconFileName("retour_33x30.png")) +
                              "/x"));
        form.StartDelayedTimerTimer();
        QVERIFY(waitForWorkers());
        QCOMPARE(form.Competences.size(), 5);
        QVERIFY(TForm1::visible(form.CompChooseLabel));
    }

    void declineShowsTheFarewell() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        const auto started = rememberedStart(services);
        QVERIFY(started);
        TForm1& form = *started;
        click(form.Competences[4].CaptionLabel);
        // The log size is kept to show that declining sends nothing to the services.
        const std::size_t before = services.log().size();
        click(form.imgNonMerciButton);
        QCOMPARE(form.MessageLabel->text(),
                 QString("N'hésitez pas à nous recontacter en cas de besoin.\n\nAu revoir !"));
        QVERIFY(TForm1::visible(form.MessageLabel));
        QVERIFY(TForm1::visible(form.imgQuitterButton));
        QVERIFY(!TForm1::visible(form.BackComp));
        QVERIFY(!TForm1::visible(form.CompChooseLabel));
        QVERIFY(!TForm1::visible(form.imgRappelezMoiButton));
        QVERIFY(!TForm1::visible(form.imgNonMerciButton));
        QCOMPARE(services.log().size(), before);
        save(form, "farewell");
    }

    void refusedCallbackRetriesWithANewSalt() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        services.dringAnswer = "Statut:KO\r\nMessage:Service fermé\r\n";
        const auto started = rememberedStart(services);
        QVERIFY(started);
        TForm1& form = *started;
        click(form.Competences[4].CaptionLabel);
        click(form.imgRappelezMoiButton);
        QVERIFY(waitForWorkers());
        QCOMPARE(form.MessageLabel->text(), QString("\n\nService fermé"));
        // The retry repeats the call-back step, not the eligibility step, so the customer does not
        // have to go through the menu again.
        QCOMPARE(form.RetryAction, QString("SendDring"));
        QVERIFY(TForm1::visible(form.imgReessayerButton));
        QCOMPARE(form.CompChooseLabel->text(), QString("Ma facture"));
        const std::size_t beforeRetry = services.log().size();
        click(form.imgReessayerButton);
        QVERIFY(!TForm1::visible(form.imgReessayerButton));
        QVERIFY(waitForWorkers());
        const auto log = services.log();
        // Only what was logged after the click is compared: a new salt and the call-back, with no
        // second eligibility request. The topic chosen before the refusal must still be the one
        // sent.
        QCOMPARE(std::vector<std::string>(log.begin() + long(beforeRetry), log.end()),
                 (std::vector<std::string>{"GET /button", "POST /button DRING"}));
        QVERIFY(services.callbackRequests().back().body.ends_with("Competence=FACT"));

        // Log-out hides every entry of the menu.
        click(form.ChangeUser);
        // The loop covers the entries below the top level too, not just those that were last on
        // screen.
        for (const TCompetenceItem& item : form.Competences) {
            QVERIFY(!TForm1::visible(item.IconImage));
            QVERIFY(!TForm1::visible(item.CaptionLabel));
            QVERIFY(!TForm1::visible(item.BackShape));
        }
        QVERIFY(!TForm1::visible(form.CompChooseLabel));
        QVERIFY(!TForm1::visible(form.imgReessayerButton));
        QVERIFY(TForm1::visible(form.Edit1));
    }

    void returningCustomer() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        services.config().rememberCustomer();
        TForm1 form;
        form.show();
        QCOMPARE(form.StartDelayedTimer->interval(), 1500);
        // Well within the 1500 ms delay, so nothing may have been requested yet. This test lets
        // the real timer run, where the others call its handler.
        QTest::qWait(1000);
        QVERIFY(services.log().empty());
        QTRY_VERIFY_WITH_TIMEOUT(TForm1::visible(form.CompChooseLabel), 10000);
        QVERIFY(waitForWorkers());
        QVERIFY(!form.StartDelayedTimer->isActive());
        const auto log = services.log();
        // No login request appears: a remembered customer goes from the version check straight to
        // the salt. Only the first three are compared, as the icon requests follow.
        QCOMPARE(std::vector<std::string>(log.begin(), log.begin() + 3),
                 (std::vector<std::string>{"GET /CheckDesktopVersion", "GET /button",
                                           "POST /button ELIGIBILITE"}));
        // The version check is recorded among these requests as well, so the indexes run 0
        // version, 1 salt, 2 eligibility.
        QCOMPARE(formField(services.callbackRequests().at(2).body, "Id"), Id);
    }
};

QTEST_MAIN(TestVisit)
#include "test_visit.moc"
