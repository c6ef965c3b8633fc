// Logging in, failing, retrying, resetting a password and logging out, against fake
// services on 127.0.0.1; the update check before a login; the question dialog.
#include "service/transport/url_encoding.h"
#include "service/worker/call_thread.h"
#include "support/client_fixture.h"

#include <QDesktopServices>
#include <QtTest>

using namespace kestal::test;

namespace {

// Expected texts are compared whole, line breaks included, so a change of wording or layout in the
// client has to be made here too. This one follows a reset whose answer holds a "result" of status
// 200.
const QString Sent = "Les instructions pour réinitialiser votre mot de passe\nont été envoyées "
                     "dans votre boîte mail.";
// Expected when an answer did arrive but could not be used: an HTML page in place of JSON, or an
// error object without its status.
const QString Unreadable = "\n\nUn problème est survenu. Merci de réessayer plus tard.";
// Expected when the connection closes before an answer comes. It starts with one line break where
// Unreadable starts with two.
const QString NoConnection = "\nUn problème est survenu.\n\nÊtes-vous bien connecté à Internet ?";
const QString ResetHelp = "- Mot de passe oublié -\nIndiquez l'adresse e-mail associée à "
                          "votre\nEspace Client puis cliquez sur \"Valider\"";
// The help text that must be back once the user returns from the reset screen, where ResetHelp had
// replaced it.
const QString LoginHelp =
    "Veuillez vous connecter avec les identifiants de votre espace client Orvaneweb";

// Receives the addresses handed to the web browser.
class BrowserSpy : public QObject {
    Q_OBJECT
public:
    // Handlers set through QDesktopServices hold for the whole process, so no real browser opens
    // while the spy lives. Qt finds the method by the name "open", hence its place among the slots
    // and its QUrl parameter; renaming it means changing these strings as well.
    BrowserSpy() {
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
    }
    // Withdrawn with the spy, so that a later test in the same process does not inherit its
    // handlers.
    ~BrowserSpy() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    // In order of arrival. The update test compares the whole list, so a second opening of the
    // right address fails as well as a wrong one.
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

} // namespace

// Qt Test runs the private slots in order of declaration and takes the rows of a test from the
// slot with the same name and "_data" at its end. Each test builds its own services and window, so
// that what one leaves behind does not reach the next.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and after each data row. Work still running in the
    // background would otherwise go on into the next test, and a wait that fails here counts
    // against the test that has just ended.
    void cleanup() { QVERIFY(waitForWorkers()); }

    // Follows an accepted login through to the eligibility answer: the requests and their order,
    // the greeting, the saved settings and the message shown.
    void loginAccepted() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        // A 0 here means not eligible: the client then shows the text of the Message line, after
        // two line breaks, and hides the loader.
        services.eligibilityAnswer = "Statut:OK\r\nEligibiliteKestalDigital:0\r\nMessage:Non "
                                     "éligible\r\n";
        TForm1 form;
        form.show();
        // The address ends in a blank on purpose; the body checked below must hold it without.
        submitLogin(form, "client@exemple.fr ", "secret");
        QVERIFY(waitForWorkers());
        // The order matters: the update check comes before the login, and the salt (GET /button)
        // before the eligibility request that needs it.
        QCOMPARE(services.log(),
                 (std::vector<std::string>{"GET /CheckDesktopVersion", "POST LoginEC",
                                           "GET /button", "POST /button ELIGIBILITE"}));
        const RecordedRequest request = services.accountRequests().at(0);
        // Compared as one string, so that the uneven spacing and the single quotes of the text
        // count too. The text is encoded as a whole and "maps=" stays outside the encoding.
        QCOMPARE(request.body,
                 "maps=" + kestal::EncodeUrl("{ 'header': { 'operation': 'LoginEC', 'version': "
                                             "'1', 'userAgent': 'KestalDesktop', "
                                             "'ipAddress':'127.0.0.1'}, 'email':'client@exemple.fr"
                                             "', 'password':'secret'}"));
        QCOMPARE(form.Label2->text(), QString("Bienvenue M. Exemple !"));
        QVERIFY(TForm1::visible(form.ChangeUser));
        QVERIFY(!TForm1::visible(form.Edit1));
        // The identifier is padded on the left to 16 characters: 12 blanks and the 4 digits of
        // "1234". The settings file checked next keeps it without the padding.
        QCOMPARE(form.UserID, QString(12, ' ') + "1234");
        // The whole file is compared, which also shows that neither the address nor the password
        // was written to it.
        QCOMPARE(services.config().readConfig(), QString("[Config]\nID=1234\nName=M. Exemple\n"));
        QCOMPARE(form.MessageLabel->text(), QString("\n\nNon éligible"));
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        // The salt request carried the padded identifier into the eligibility request.
        QCOMPARE(formField(services.callbackRequests().back().body, "Id"),
                 std::string(12, ' ') + "1234");
    }

    // The refusals travel in the JSON body. The status in there picks the message, the colour of
    // the address and whether the customer is greeted.
    void loginRefused_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("passwordAfter"); // emptied once a login is accepted
        QTest::newRow("400") << R"({"error":{"status":"400","message":"bad"}})"
                             << "\n\nL'adresse E-mail semble incorrecte !" << true << "Bonjour"
                             << "secret";
        // The status comes here as a JSON number and in the other rows as a string; both forms
        // must be understood.
        QTest::newRow("401 as a number")
            << R"({"error":{"status":401,"message":"bad"}})"
            << "\n\nL'identification est erronée.\nVeuillez vérifier votre identifiant et mot de "
               "passe"
            << false << "Bonjour"
            << "secret";
        QTest::newRow("403 shows the service's message")
            << R"({"error":{"status":"403","message":"Compte bloqué"}})"
            << "\n\nCompte bloqué" << false << "Bonjour"
            << "secret";
        // An answer with both a user and an error counts as an accepted login that then failed:
        // the customer is greeted and the password emptied, yet the error's message is shown and
        // no salt is asked for.
        QTest::newRow("user and error")
            << R"({"user":{"id":"77","civilite":"Mme","nom":"Martin"},"error":{"status":"500","message":"Oups"}})"
            << "\n\nOups" << false << "Bienvenue Mme. Martin !"
            << "";
    }
    void loginRefused() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, red);
        QFETCH(QString, greeting);
        QFETCH(QString, passwordAfter);
        FakeServices services;
        // HTTP itself reports 200 for each row, so the outcome can come from nothing but the body.
        services.account = [answer](const RecordedRequest&) {
            return Reply(200, answer.toStdString(), "application/json");
        };
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QVERIFY(waitForWorkers());
        // A refusal ends the chain: no GET /button follows the login.
        QCOMPARE(services.log(),
                 (std::vector<std::string>{"GET /CheckDesktopVersion", "POST LoginEC"}));
        QCOMPARE(form.MessageLabel->text(), message);
        QVERIFY(TForm1::visible(form.MessageLabel));
        QVERIFY(TForm1::visible(form.imgReessayerButton));
        // RELOG makes the retry button go back to the login screen without sending anything, since
        // the same fields would be refused again. A login that got no usable answer has LoginEC
        // here instead, which repeats the request.
        QCOMPARE(form.RetryAction, QString("RELOG"));
        QCOMPARE(form.Edit1->fontColor(), red ? QColor(255, 0, 0) : QColor(Qt::black));
        QCOMPARE(form.Label2->text(), greeting);
        // Retry brings back the login screen with the typed fields; a change turns the
        // address black again.
        click(form.imgReessayerButton);
        QVERIFY(TForm1::visible(form.Edit1));
        QVERIFY(!TForm1::visible(form.MessageLabel));
        QVERIFY(!TForm1::visible(form.imgReessayerButton));
        QCOMPARE(form.Edit1->text(), QString("client@exemple.fr"));
        QCOMPARE(form.Edit2->text(), passwordAfter);
        // Typing one character is the change that resets the colour. In the rows that are not red
        // the address was black already, so the 400 row is the one that puts this to the test.
        QTest::keyClick(form.Edit1, Qt::Key_X);
        QCOMPARE(form.Edit1->fontColor(), QColor(Qt::black));
        // Still the two requests of the first attempt: neither the retry button nor the typing
        // sent another.
        QCOMPARE(services.log().size(), std::size_t(2));
    }

    // A field that holds nothing but blanks is emptied, the other keeps its text, and the focus
    // goes to the first field that needs filling.
    void blankFields_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailAfter");
        QTest::addColumn<QString>("passwordAfter");
        QTest::addColumn<QString>("focus");
        QTest::newRow("both blank") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "Edit1";
        // Tabs count as blanks: " \t " becomes empty, while "pw" stays for the user to keep.
        QTest::newRow("blanks and tabs") << " \t "
                                         << "pw"
                                         << ""
                                         << "pw"
                                         << "Edit1";
        QTest::newRow("password blank") << "a@b.fr"
                                        << "   "
                                        << "a@b.fr"
                                        << ""
                                        << "Edit2";
    }
    void blankFields() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailAfter);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, focus);
        FakeServices services;
        TForm1 form;
        form.show();
        // Qt gives the keyboard focus to a widget in the active window, so the window is activated
        // before the focus is set and checked.
        QApplication::setActiveWindow(&form);
        // Has to exist before the key press: the error box opens while the press is being handled,
        // and the lines after it run once the box is closed.
        ModalAnswerer answerer({"OK"});
        form.Edit1->setText(email);
        form.Edit2->setText(password);
        // Enter in the password field acts as "Valider".
        form.Edit2->setFocus();
        QTest::keyClick(form.Edit2, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), std::size_t(1));
        QCOMPARE(answerer.seen[0].title, QString("ORVANE - Velmora"));
        QCOMPARE(answerer.seen[0].text,
                 QString("Vous devez renseigner l'adresse e-mail \net le mot de passe de votre "
                         "espace client Orvaneweb !"));
        QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Critical));
        QCOMPARE(answerer.seen[0].buttons, QStringList{"OK"});
        QCOMPARE(form.Edit1->text(), emailAfter);
        QCOMPARE(form.Edit2->text(), passwordAfter);
        // The fields are told apart by object name, so that the data rows can name the expected
        // one as text.
        QCOMPARE(form.focusWidget()->objectName(), focus);
        QVERIFY(TForm1::visible(form.Edit1));
        // The fields are checked before anything is sent; not even the update check has gone out.
        QVERIFY(services.log().empty());
    }

    // Enter in the address field moves on and does not submit. Both fields are empty here, so a
    // submit would have raised the error box of blankFields, for which no answer is prepared.
    void enterInEmailMovesToPassword() {
        FakeServices services;
        TForm1 form;
        form.show();
        QApplication::setActiveWindow(&form);
        form.Edit1->setFocus();
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.Edit2);
        QVERIFY(services.log().empty());
    }

    // The password reaches the service as typed, whatever it holds; the address without
    // the blanks at its ends.
    void specialCharactersArriveAsTyped() {
        FakeServices services;
        // Each special character could break one layer of the request: the quotes and the
        // backslash the JSON-like text, the &, + and % the form encoding, and the é a conversion
        // that is not UTF-8.
        const QString password = "a'b&c+d%e\\f\"g é";
        const QString email = " o'brien+x@exemple.fr";
        TForm1 form;
        form.show();
        submitLogin(form, email, password);
        QVERIFY(waitForWorkers());
        const RecordedRequest request = services.accountRequests().at(0);
        QCOMPARE(QString::fromStdString(requestMember(request, "password")), password);
        QCOMPARE(QString::fromStdString(requestMember(request, "email")), email.trimmed());
        // A bare & would end the "maps" field early and turn the rest of the password into a
        // second form field.
        QVERIFY(request.body.find('&') == std::string::npos);
    }

    void noAnswer_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The kind travels as an int, a type that Qt's meta-type system knows without a
        // declaration, and is cast back in the test.
        QTest::newRow("connection closed") << int(Reply::Kind::CloseAtOnce) << NoConnection;
        QTest::newRow("html page") << int(Reply::Kind::Normal) << Unreadable;
    }
    // A login without a usable answer can be repeated as it stands: the first attempt fails in the
    // way the row says, the second is accepted.
    void noAnswer() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeServices services;
        // Atomic, so that the count holds whichever thread runs the handler.
        std::atomic<int> logins{0};
        services.account = [&](const RecordedRequest&) {
            Reply reply(500, "<html><body>Erreur</body></html>", "text/html");
            // On the first login the count becomes 1 and the reply takes the row's kind; on the
            // second it becomes 2 and the accepted answer is returned in place of this reply. With
            // CloseAtOnce the HTML page is there but the client shows the text for a lost
            // connection.
            reply.kind = ++logins == 1 ? Reply::Kind(kind) : Reply::Kind::Normal;
            if (logins > 1)
                return acceptedLogin("1234", "M", "Exemple");
            return reply;
        };
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QVERIFY(waitForWorkers());
        QCOMPARE(form.MessageLabel->text(), message);
        // LoginEC names the step to repeat, so the retry button sends the login again and does not
        // lead back to the form.
        QCOMPARE(form.RetryAction, QString("LoginEC"));
        QVERIFY(TForm1::visible(form.imgReessayerButton));
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        QCOMPARE(services.log().back(), std::string("POST LoginEC"));
        // The retry repeats the login with the typed fields, without a new update check.
        click(form.imgReessayerButton);
        QVERIFY(!TForm1::visible(form.MessageLabel));
        QVERIFY(waitForWorkers());
        QCOMPARE(logins.load(), 2);
        // The retry reads the password from its field, which is why a failed login must leave it
        // there; it is emptied on acceptance.
        QCOMPARE(requestMember(services.accountRequests().at(1), "password"),
                 std::string("secret"));
        QCOMPARE(form.Label2->text(), QString("Bienvenue M. Exemple !"));
        const auto log = services.log();
        // Two logins but one update check, which belongs to the first submit and not to the retry.
        QCOMPARE(std::count(log.begin(), log.end(), std::string("GET /CheckDesktopVersion")), 1);
    }

    // Once the login is accepted the password stays in no field; a failure after it is
    // retried from the salt, without the password and without a second login.
    void passwordGoneOnceAccepted() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        // Answers given out in turn: the first salt request gets an empty line, from which no salt
        // can be read, and the second gets a full salt. The failure so falls after the accepted
        // login and before the eligibility request.
        services.set("salt", {Reply(200, "\r\n"),
                              Reply(200, "Salt:" + fullSaltFor(services.userId) + "\r\n")});
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QVERIFY(waitForWorkers());
        QVERIFY(form.Edit2->text().isEmpty());
        // GetElig resumes at the salt. By now the password field is empty, so a retry that went
        // through the login could not succeed.
        QCOMPARE(form.RetryAction, QString("GetElig"));
        click(form.imgReessayerButton);
        QVERIFY(waitForWorkers());
        QCOMPARE(services.log(), (std::vector<std::string>{
                                     "GET /CheckDesktopVersion", "POST LoginEC", "GET /button",
                                     "GET /button", "POST /button ELIGIBILITE"}));
        // This test sets no eligibility answer, so the text shown is the one the fake services
        // give by default.
        QCOMPARE(form.MessageLabel->text(), QString("\n\nnon"));
    }

    // The service takes the request and says nothing. The client must give up by itself and name
    // the delay as the reason, with a text of its own that differs from the one for a lost
    // connection.
    void silentServiceTimesOut() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            Reply reply;
            reply.kind = Reply::Kind::Silent;
            return reply;
        };
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        // Waits longer than by default, because the client's own time limit has to run out first.
        // Raising that limit in the client may call for a larger value here.
        QVERIFY(waitForWorkers(30000));
        QCOMPARE(form.MessageLabel->text(),
                 QString("\n\nUn problème est survenu. (Délai de réponse dépassé)"));
        QCOMPARE(form.RetryAction, QString("LoginEC"));
    }

    // A "result" and an "error" are read differently: in a result, 200 means sent and another
    // status shows the service's message as it is; in an error, the known statuses have fixed
    // texts of the client and the rest show the service's message after a line break.
    void passwordReset_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << R"({"result":{"status":"200","message":"x"}})" << Sent << true;
        QTest::newRow("sent, number")
            << R"({"result":{"status":200,"message":"x"}})" << Sent << true;
        // The message is "x" with no line break before it, unlike the "\nm" of an error with an
        // unlisted status.
        QTest::newRow("404") << R"({"result":{"status":"404","message":"x"}})"
                             << "x" << false;
        QTest::newRow("error 400") << R"({"error":{"status":"400","message":"m"}})"
                                   << "\nL'adresse e-mail semble incorrecte !" << false;
        QTest::newRow("error 403") << R"({"error":{"status":"403","message":"m"}})"
                                   << "\nErreur de sécurité. Veuillez réessayer." << false;
        QTest::newRow("error 401")
            << R"({"error":{"status":"401","message":"m"}})"
            << "\nCette adresse e-mail est inconnue.\nPeut-être en avez-vous une autre ?" << false;
        QTest::newRow("error 500")
            << R"({"error":{"status":"500","message":"m"}})"
            << "\nImpossible d'envoyer les instructions sur l'adresse e-mail spécifiée." << false;
        QTest::newRow("error other") << R"({"error":{"status":"418","message":"m"}})"
                                     << "\nm" << false;
        // Without a status the message "m" is not shown either: the answer counts as unreadable.
        QTest::newRow("status missing") << R"({"error":{"message":"m"}})" << Unreadable << false;
    }
    // Goes through the reset screen and both of its requests, then back by the button that fits
    // the outcome: to the login screen after a success, to the reset screen after a failure.
    void passwordReset() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        FakeServices services;
        // The two calls are told apart by their method: the token is fetched with GET and the
        // reset is sent with POST.
        services.account = [answer](const RecordedRequest& request) {
            if (request.method == "GET")
                return Reply(200, R"({"token":{"value":"T0k3n"}})", "application/json");
            return Reply(200, answer.toStdString(), "application/json");
        };
        TForm1 form;
        form.show();
        // The blank in front must be gone from the request but still be in the field after a
        // failure. The password typed next is not part of a reset and must come through it
        // unchanged.
        form.Edit1->setText(" client@exemple.fr");
        form.Edit2->setText("typed");
        click(form.MDPOubli);
        QCOMPARE(form.HelpLabel->text(), ResetHelp);
        QVERIFY(!TForm1::visible(form.Edit2));
        QVERIFY(!TForm1::visible(form.Shape2));
        QVERIFY(TForm1::visible(form.Shape1));
        QVERIFY(TForm1::visible(form.imgValiderForgetPasswordButton));
        click(form.imgValiderForgetPasswordButton);
        // Checked before the wait: the form makes way as soon as the button is pressed, not when
        // the answer comes.
        QVERIFY(!TForm1::visible(form.Edit1));
        QVERIFY(waitForWorkers());
        // No update check before a reset.
        QCOMPARE(services.log(), (std::vector<std::string>{"GET GetToken", "POST ForgetPassword"}));
        const auto requests = services.accountRequests();
        // The address is compared in its encoded form: blanks become %20, quotes %27 and commas
        // %2C, while braces and colons stay as they are. The version is a bare 1 here and a quoted
        // '1' in the request after it.
        QCOMPARE(requests[0].target,
                 "/webapp/wcs/stores/controller/json/api/"
                 "request?maps={%20%27header%27:%20{%20%27operation%27:%20%27GetToken%27%2C%20%"
                 "27version%27:%201%2C%20%27userAgent%27:%20%27KestalDesktop%27%2C%20%27ipAddress%"
                 "27:%27127.0.0.1%27}}");
        // The token of the first answer has to come back in the header of the second request, so
        // the two calls cannot be swapped or run side by side.
        QCOMPARE(mapsText(requests[1]),
                 std::string("{ 'header': { 'operation': 'ForgetPassword', 'version': '1', "
                             "'userAgent': 'KestalDesktop', 'ipAddress':'127.0.0.1', "
                             "'token':'T0k3n'}, 'email':'client@exemple.fr'}"));
        QCOMPARE(form.MessageLabel->text(), message);
        // Exactly one of the two buttons shows: the way back to the login after a success, the
        // retry after a failure.
        QCOMPARE(TForm1::visible(form.imgReturnLoginButton), sent);
        QCOMPARE(TForm1::visible(form.imgReessayerButton), !sent);
        if (sent) {
            QCOMPARE(form.MessageLabel->fontColor(), QColor(Qt::black));
            click(form.imgReturnLoginButton);
            QVERIFY(!TForm1::visible(form.MessageLabel));
            QCOMPARE(form.HelpLabel->text(), LoginHelp);
            QCOMPARE(form.Edit2->text(), QString("typed"));
            QVERIFY(TForm1::visible(form.Edit2));
            return;
        }
        // REFORGET reopens the reset screen with the address as typed and sends nothing, hence the
        // count of two requests at the end.
        QCOMPARE(form.RetryAction, QString("REFORGET"));
        click(form.imgReessayerButton);
        QCOMPARE(form.HelpLabel->text(), ResetHelp);
        QVERIFY(TForm1::visible(form.Edit1));
        QVERIFY(!TForm1::visible(form.Edit2));
        QVERIFY(TForm1::visible(form.imgValiderForgetPasswordButton));
        QCOMPARE(form.Edit1->text(), QString(" client@exemple.fr"));
        QCOMPARE(services.log().size(), std::size_t(2));
    }

    // A refusal of the token ends the reset before its POST. The service's own message is shown
    // here, whereas a 403 in answer to the POST gets the client's fixed text about security.
    void tokenRefusalStopsTheReset() {
        FakeServices services;
        services.account = [](const RecordedRequest&) { return accountError("403", "Jeton"); };
        TForm1 form;
        form.show();
        form.Edit1->setText("client@exemple.fr");
        click(form.MDPOubli);
        click(form.imgValiderForgetPasswordButton);
        QVERIFY(waitForWorkers());
        QCOMPARE(services.log(), (std::vector<std::string>{"GET GetToken"}));
        QCOMPARE(form.MessageLabel->text(), QString("\n\nJeton"));
        QCOMPARE(form.RetryAction, QString("REFORGET"));
    }

    void blankEmailOnResetScreen() {
        FakeServices services;
        TForm1 form;
        form.show();
        QApplication::setActiveWindow(&form);
        ModalAnswerer answerer({"OK"});
        form.Edit1->setText("   ");
        click(form.MDPOubli);
        click(form.imgValiderForgetPasswordButton);
        QCOMPARE(answerer.seen.size(), std::size_t(1));
        QCOMPARE(answerer.seen[0].text, QString("Vous devez renseigner votre adresse e-mail !"));
        QCOMPARE(answerer.seen[0].title, QString("ORVANE - Velmora"));
        // The blanks stay in the field here, while the login screen empties a blank field.
        QCOMPARE(form.Edit1->text(), QString("   "));
        QCOMPARE(form.focusWidget(), form.Edit1);
        QVERIFY(services.log().empty());
    }

    // The rows take 1.1 as the version of this build. "answers" lists one reply for each box
    // expected, so an empty list means that nothing may be asked.
    void updateCheck_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("closed");
        const QString urls = "URLMacOSX:https://dl.example/mac\r\nURLWindows:https://dl.example/"
                             "win?v=1.2\r\nURLLinux:https://dl.example/linux?v=1.2\r\n";
        // The address this build reads, and one of another platform's.
#if defined(Q_OS_WIN)
        const QString own = "URLWindows";
        const QString ownUrl = "https://dl.example/win?v=1.2";
        const QString other = "URLLinux";
#else
        const QString own = "URLLinux";
        const QString ownUrl = "https://dl.example/linux?v=1.2";
        const QString other = "URLWindows";
#endif
        QTest::newRow("same version") << "LastVersion:1.1\r\n"
                                      << QStringList() << false << "" << false;
        // Blanks and tabs around the version are dropped before the comparison; otherwise " \t1.1
        // " would look like another version.
        QTest::newRow("same, with blanks") << "LastVersion: \t1.1  \r\n"
                                           << QStringList() << false << "" << false;
        QTest::newRow("no version line")
            << "<html>500</html>" << QStringList() << false << "" << false;
        QTest::newRow("declined") << "LastVersion:1.2\r\n" + urls << QStringList{"escape"} << true
                                  << "" << false;
        // The versions are compared for being different, not for being newer: 1.0 against 1.1 is
        // offered like 1.2.
        QTest::newRow("older version is offered too")
            << "LastVersion:1.0\r\n" + urls << QStringList{"Non"} << true << "" << false;
        // Two boxes follow one another: Enter accepts the question and OK closes the notice after
        // it. The version line appears twice, and both values differ from 1.1, so the offer is
        // made whichever of them is read.
        QTest::newRow("accepted") << "LastVersion:1.0\r\nLastVersion:1.2\r\n" + urls
                                  << QStringList{"enter", "OK"} << true << ownUrl << true;
        // An announcement whose address could only lead nowhere, or to a stranger's page,
        // asks nothing and opens nothing.
        QTest::newRow("no address") << "LastVersion:1.2\r\n"
                                    << QStringList() << false << "" << false;
        QTest::newRow("only another platform's address")
            << "LastVersion:1.2\r\nURLMacOSX:https://dl.example/mac\r\n" + other +
                   ":https://dl.example/k\r\n"
            << QStringList() << false << "" << false;
        QTest::newRow("not a web address")
            << "LastVersion:1.2\r\n" + own + ":file:///etc/passwd\r\n"
            << QStringList() << false << "" << false;
        // The host begins with "dl.example" but goes on. Comparing just the beginning of the
        // address would let it through; the host has to match to its end.
        QTest::newRow("another host")
            << "LastVersion:1.2\r\n" + own + ":https://dl.example.evil/k.exe\r\n"
            << QStringList() << false << "" << false;
        // The right host is not enough: the address must use https. The spy also takes http
        // addresses, so an opening would show.
        QTest::newRow("plain http") << "LastVersion:1.2\r\n" + own + ":http://dl.example/k.exe\r\n"
                                    << QStringList() << false << "" << false;
    }
    void updateCheck() {
        QFETCH(QString, version);
        QFETCH(QStringList, answers);
        QFETCH(bool, asked);
        QFETCH(QString, opened);
        QFETCH(bool, closed);
        FakeServices services;
        services.versionAnswer = version.toStdString();
        BrowserSpy browser;
        TForm1 form;
        form.show();
        // In place before the login is submitted, because the question comes up while the test is
        // waiting for the workers.
        ModalAnswerer answerer(answers);
        submitLogin(form, "client@exemple.fr", "secret");
        // The check and the login after it run while the window goes on.
        QVERIFY(waitForWorkers());
        // As many boxes as prepared answers. For the rows without answers this is the proof that
        // nothing was asked.
        QCOMPARE(answerer.seen.size(), std::size_t(answers.size()));
        if (asked) {
            QCOMPARE(answerer.seen[0].title, QString("Application Kestal Orvane"));
            QCOMPARE(answerer.seen[0].text, QString("Une nouvelle version est disponible !\nVoulez-"
                                                    "vous la télécharger maintenant ?"));
            QCOMPARE(answerer.seen[0].buttons.size(), 2);
            QVERIFY(answerer.seen[0].buttons.contains("Oui"));
            QVERIFY(answerer.seen[0].buttons.contains("Non"));
            QCOMPARE(answerer.seen[0].defaultButton, QString("Oui"));
            QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Information));
        }
        if (closed) {
            QCOMPARE(answerer.seen[1].title, QString("Velmora ORVANE - Mise à jour du programme"));
            QCOMPARE(answerer.seen[1].buttons, QStringList{"OK"});
        }
        // The address must arrive whole, with its "?v=1.2", and just once.
        QCOMPARE(browser.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // Closed at once, without the fade.
        QCOMPARE(form.isVisible(), !closed);
        // A fade still under way would leave the window visible for a while, so the timer is
        // checked as well as the visibility.
        QVERIFY(!form.FadeOutTimer->isActive());
        // The login goes ahead in every case.
        QCOMPARE(services.log().at(1), std::string("POST LoginEC"));
    }

    // An update check that fails must not trouble the user: no box opens and the login goes out as
    // usual.
    void unreachableVersionServiceIsSilent() {
        FakeServices services;
        // Points the check at port 1 of this machine, where normally nothing listens, so that the
        // connection is refused at once. It has to be set before the login is submitted.
        qputenv("KESTAL_VERSION_URL", "http://127.0.0.1:1/CheckDesktopVersion");
        ModalAnswerer answerer({"OK"});
        TForm1 form;
        form.show();
        submitLogin(form, "client@exemple.fr", "secret");
        QVERIFY(waitForWorkers());
        QVERIFY(answerer.seen.empty());
        // The login is the first request the fake services saw, since the check went elsewhere.
        QCOMPARE(services.log().front(), std::string("POST LoginEC"));
    }

    // The dialog returns 6 for yes and 7 for no, not the values of QMessageBox::Yes and
    // QMessageBox::No; callers must compare with these numbers.
    void questionDialog_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("enter is yes")
            << "enter" << QStringList{"Oui", "Non"} << 6 << QStringList{"Oui", "Non"};
        QTest::newRow("escape is no")
            << "escape" << QStringList{"Oui", "Non"} << 7 << QStringList{"Oui", "Non"};
        // Captions are given out by position. With one caption for two buttons, the second keeps
        // Qt's own text, "&No", whose & marks the shortcut letter.
        QTest::newRow("fewer captions keep the standard ones")
            << "escape" << QStringList{"Oui"} << 7 << QStringList{"Oui", "&No"};
        QTest::newRow("surplus captions unused")
            << "enter" << QStringList{"Oui", "Non", "Peut-être"} << 6 << QStringList{"Oui", "Non"};
    }
    void questionDialog() {
        QFETCH(QString, key);
        QFETCH(QStringList, captions);
        QFETCH(int, result);
        QFETCH(QStringList, buttons);
        TempConfigDir dir;
        TForm1 form;
        ModalAnswerer answerer({key});
        QCOMPARE(form.MyMessageDialog("Question ?", QMessageBox::Information,
                                      {QMessageBox::Yes, QMessageBox::No}, captions),
                 result);
        QCOMPARE(answerer.seen.at(0).title, QString("Application Kestal Orvane"));
        QStringList seenButtons = answerer.seen.at(0).buttons;
        // Both lists are sorted because Qt arranges the buttons by the habits of the platform; the
        // test is about their captions, not their places.
        seenButtons.sort();
        buttons.sort();
        QCOMPARE(seenButtons, buttons);
    }

    // Where Qt draws the title bar itself (Wayland without the compositor's bars) it has a
    // maximise button whatever the flags, and its press asks for the maximised state: the
    // dialog is put back at once, at its own size.
    void dialogKeepsItsNormalState() {
        TempConfigDir dir;
        TForm1 form;
        Qt::WindowStates statesAfterMaximise;
        QSize sizeBefore;
        QSize sizeAfter;
        QTimer poll;
        // MyMessageDialog does not return until its dialog is closed, so the checks run from a
        // timer inside the dialog's own event loop. It ticks until the dialog is found visible.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            // Stopped before the wait below, which runs the event loop: a timer still ticking
            // would enter this function again.
            poll.stop();
            sizeBefore = dialog->size();
            // The state is asked of the window handle and not of the widget, as a press on a title
            // bar button would do.
            dialog->windowHandle()->setWindowStates(Qt::WindowMaximized);
            // Leaves time for the state change to arrive and for the dialog to undo it.
            QTest::qWait(100);
            statesAfterMaximise = dialog->windowState();
            sizeAfter = dialog->size();
            // Closes the dialog, without which MyMessageDialog would not return and the test would
            // hang.
            dialog->reject();
        });
        poll.start();
        form.MyMessageDialog("Question ?", QMessageBox::Information,
                             {QMessageBox::Yes, QMessageBox::No}, {"Oui", "Non"});
        // A QSize is invalid until it is set, so this proves that the timer's function ran.
        // Without it the two comparisons below would pass on their untouched starting values.
        QVERIFY(sizeBefore.isValid());
        QCOMPARE(statesAfterMaximise, Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(sizeAfter, sizeBefore);
    }

    // The loader has 12 frames, 0 to 11. The 13 steps go once round and one further, so that the
    // return from 11 to 0 is covered.
    void loaderFrames() {
        TempConfigDir dir;
        TForm1 form;
        QCOMPARE(form.LoaderFrame, 0);
        QCOMPARE(form.LoadingAnimTimer->interval(), 100);
        QVERIFY(form.LoadingAnimTimer->isActive());
        QList<int> frames;
        for (int i = 0; i < 13; ++i) {
            // Called directly, without waiting for the timer. The loop runs no events, so the
            // timer, though active, adds no steps of its own.
            form.LoadingAnimTimerTimer();
            frames << form.LoaderFrame;
            // Compared as images, because QPixmap has no comparison by content.
            QCOMPARE(form.LoaderAnim->picture().toImage(),
                     form.ImageListLoader->GetBitmap(form.LoaderFrame).toImage());
        }
        QCOMPARE(frames, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    }

    // Once the login is accepted the password is in no field, nor in the field's undo history:
    // Qt refuses an undo while the field hides what it holds, but the history kept the
    // removed password, which one undo gave back once the field showed its text.
    void passwordGoneForGoodAfterLogin() {
        FakeServices services;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("1234", "M", "Exemple");
        };
        services.eligibilityAnswer = "Statut:OK\r\nEligibiliteKestalDigital:0\r\nMessage:Non "
                                     "éligible\r\n";
        auto form = activeForm();
        QVERIFY(form);
        form->Edit1->setFocus();
        // Typed key by key on purpose: QLineEdit clears its undo history on setText, so a password
        // set that way could not show whether the history was cleared after the login.
        QTest::keyClicks(form->Edit1, "client@exemple.fr");
        form->Edit2->setFocus();
        QTest::keyClicks(form->Edit2, "secret");
        QTest::keyClick(form->Edit2, Qt::Key_Return);
        QVERIFY(waitForWorkers());
        QCOMPARE(form->Label2->text(), QString("Bienvenue M. Exemple !"));
        QCOMPARE(form->Edit2->text(), QString());
        form->Edit2->undo();
        QCOMPARE(form->Edit2->text(), QString());
        // With the text shown, Qt allows undo again, so the checks from here on look at the
        // history itself and not at the refusal tried above.
        form->Edit2->setEchoMode(QLineEdit::Normal);
        QVERIFY(!form->Edit2->isUndoAvailable());
        form->Edit2->undo();
        QCOMPARE(form->Edit2->text(), QString());
    }

    // Logging out must clear the customer from the window, from memory and from the settings file,
    // and a window opened afterwards must start with the login screen.
    void logOutForgetsTheCustomer() {
        FakeServices services;
        services.config().writeConfig("[Config]\nrecette=0\nID=1234\nName=M. Exemple\n");
        {
            TForm1 form;
            QCOMPARE(form.Label2->text(), QString("Bonjour M. Exemple"));
            // A remembered customer makes the window start its requests after a delay. The timer
            // is stopped so that none goes out and the log can be checked for being empty.
            form.StartDelayedTimer->stop();
            // Leaves traces of an earlier visit, a salt, a message, a button and a typed address,
            // for the log-out to clear.
            form.Salt = "oldsalt";
            form.MessageLabel->show();
            form.imgQuitterButton->show();
            form.Edit1->setText("x");
            form.show();
            click(form.ChangeUser);
            QCOMPARE(form.Label2->text(), QString("Bonjour"));
            QVERIFY(!TForm1::visible(form.ChangeUser));
            QVERIFY(form.UserID.isEmpty());
            QVERIFY(form.Salt.isEmpty());
            QVERIFY(form.Edit1->text().isEmpty());
            QVERIFY(!TForm1::visible(form.MessageLabel));
            QVERIFY(!TForm1::visible(form.imgQuitterButton));
            QVERIFY(TForm1::visible(form.Edit1));
            // The two keys stay in the file with empty values, and "recette=0", which has nothing
            // to do with the customer, keeps its place and value.
            QCOMPARE(services.config().readConfig(), QString("[Config]\nrecette=0\nID=\nName=\n"));
        }
        // A second window, made after the first is gone, can know the customer from the settings
        // file alone. An idle start timer shows that it found nobody.
        TForm1 next;
        QVERIFY(TForm1::visible(next.Edit1));
        QVERIFY(!next.StartDelayedTimer->isActive());
        QVERIFY(services.log().empty());
    }
};

// The .moc file included after it is needed because BrowserSpy and TestLogin declare Q_OBJECT in a
// source file and not in a header.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
