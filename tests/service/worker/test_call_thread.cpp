// The worker's frame against a host that records every hand-over: the loader around every
// chain, the requests of each operation code in order, the no-answer texts and retry
// actions of every step, answers it cannot read, the salt loop, the login outcomes that
// decide whether the chain goes on, and the icon cache. The services are fake servers on
// 127.0.0.1; the worker's clock is injected where the elapsed time decides the text.
#include "service/account/account_requests.h"
#include "service/callback/callback_requests.h"
#include "service/callback/request_password.h"
#include "service/settings/folder_lock.h"
#include "service/transport/network_loader.h"
#include "service/worker/call_thread.h"
#include "support/eligibility_answer.h"
#include "support/fake_services.h"
#include "support/png_pictures.h"

#include <QtTest>
#include <deque>
#include <map>
#include <mutex>

using namespace kestal;
using namespace kestal::test;
using namespace std::chrono_literals;

namespace {

const std::string kAccountPath = AccountPath;
const std::string Email = "jean.dupont@exemple.fr";
// Whatever form the password takes on its way (escaped, encoded), this part of it shows.
const std::string PasswordCore = "M0t-de-passe";
const std::string Password = PasswordCore + "'secret";
const std::string UserId = "            1234";
const QByteArray Png = QByteArray::fromStdString(pngPicture(33, 30));

const char* const ConnectionText =
    "\nUn problème est survenu.\n\nÊtes-vous bien connecté à Internet ?";
const char* const TimeoutText = "\n\nUn problème est survenu. (Délai de réponse dépassé)";
const char* const UnreadableText = "\n\nUn problème est survenu. Merci de réessayer plus tard.";
const char* const NoValueText =
    "\nUn problème est survenu.\n\nÊtes-vous bien connecté(e) à Internet ?";

QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

QByteArray bytes(const SecretText& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Worker hand-overs in the order they ran: "Name" or "Name argument". The mirrored state
// is kept apart, one copy per hand-over.
class RecordingHost : public QObject, public CallThreadHost {
public:
    QStringList calls;
    std::vector<StateChange> changes; // as handed over
    std::vector<CallState> states;    // the window's copy after each hand-over
    std::vector<TopicEntry> topics;
    bool offMainThread = false;
    // The session in force, as the window keeps it for its workers.
    std::shared_ptr<SessionClock> sessions = std::make_shared<SessionClock>();
    // Runs on the main thread during the hand-over that shows this action text.
    std::function<void(RecordingHost&)> onActionText;
    // The hand-over of this name throws, as a step of the window might.
    QString throwIn;

    QObject* hostObject() override { return this; }
    std::uint64_t currentSession() const override { return sessions->current(); }
    void hideLoaderOf(std::uint64_t ended) override {
        record("hideLoaderOf", std::to_string(ended));
    }
    void ShowLoader() override { record("ShowLoader"); }
    void HideLoader() override { record("HideLoader"); }
    void ShowActionText(Action step) override {
        record("ShowActionText", actionName(step));
        if (onActionText)
            onActionText(*this);
    }
    void ShowMessageText(const std::string& messageText) override {
        record("ShowMessageText", messageText);
    }
    void ShowRetryButton(Action retryAction) override {
        record("ShowRetryButton", actionName(retryAction));
    }
    void ShowQuitButton() override { record("ShowQuitButton"); }
    void BuildCompetenceMenu(const std::vector<TopicEntry>& entries) override {
        record("BuildCompetenceMenu", std::to_string(entries.size()));
        topics = entries;
    }
    void acceptLogin(const LoginIdentity& identity) override {
        record("acceptLogin", identity.id + "|" + identity.civilite + "|" + identity.nom);
    }
    void markEmailRejected() override { record("markEmailRejected"); }
    void setMessageBlack() override { record("setMessageBlack"); }
    void showReturnLoginButton() override { record("showReturnLoginButton"); }
    void appendVersionDot() override { record("appendVersionDot"); }
    void mirrorState(const StateChange& change) override {
        checkThread();
        if (throwIn == "mirrorState")
            throw std::runtime_error("thrown by the window");
        changes.push_back(change);
        CallState state = lastState();
        state.UserID = change.UserID.value_or(state.UserID);
        state.Salt = change.Salt.value_or(state.Salt);
        state.PhoneNumber = change.PhoneNumber.value_or(state.PhoneNumber);
        state.RequestStartTime = change.RequestStartTime.value_or(state.RequestStartTime);
        state.JSONRoot = change.JSONRoot.value_or(state.JSONRoot);
        state.ParsedTitle = change.ParsedTitle.value_or(state.ParsedTitle);
        state.ParsedCode = change.ParsedCode.value_or(state.ParsedCode);
        state.ParsedLevel = change.ParsedLevel.value_or(state.ParsedLevel);
        state.Groups = change.Groups.value_or(state.Groups);
        states.push_back(state);
    }

    // The arguments of every call named `name`.
    QStringList argumentsOf(const QString& name) const {
        QStringList out;
        for (const QString& call : calls)
            if (call.startsWith(name + ' '))
                out << call.mid(name.size() + 1);
        return out;
    }
    CallState lastState() const { return states.empty() ? CallState{} : states.back(); }

private:
    void record(const char* name, const std::string& argument = {}) {
        checkThread();
        calls << (argument.empty() ? QString(name)
                                   : QString(name) + ' ' + QString::fromStdString(argument));
        if (throwIn == name)
            throw std::runtime_error("thrown by the window");
    }
    void checkThread() {
        if (QThread::currentThread() != thread())
            offMainThread = true;
    }
};

// The fake services answering as the steps of a worker expect by default: a token, a reset
// sent, a login accepted, salts that give full passwords, an eligible customer without
// topics, a call-back accepted, icons that are PNG pictures.
class WorkerServices : public FakeServices {
public:
    WorkerServices() {
        set("token", {jsonReply("{\"token\":{\"value\":\"T0K\"}}")});
        set("reset", {jsonReply("{\"result\":{\"status\":\"200\",\"message\":\"x\"}}")});
        set("login", {acceptedLogin("1234", "M", "Exemple")});
        set("salt", {Reply(200, "Salt:" + fullSalt() + "\r\n")});
        set("elig", {Reply(200, "Statut:OK\nEligibiliteKestalDigital:1\nNumTel:+33123456789\n")});
        set("dring", {Reply(200, "Statut:OK\nMessage:Un conseiller vous rappelle.\n")});
        set("icon", {Reply(200, Png.toStdString(), "image/png")});
    }
    // A salt that gives a full request password for the identifiers of these tests (also
    // the empty one of a login that brought none).
    static std::string fullSalt() { return fullSaltFor({UserId, ""}); }
    static std::string shortSalt() { return shortSaltFor(UserId); }
};

// A port that refuses connections: a fake server's port after it stopped.
std::uint16_t closedPort() {
    return FakeHttpServer().port();
}

// Every request waits `elapsed` for its answer, as far as the worker can tell.
std::function<std::chrono::steady_clock::time_point()>
clockWithElapsed(std::chrono::milliseconds elapsed) {
    auto reads = std::make_shared<std::atomic<int>>(0);
    return [reads, elapsed] {
        const int n = (*reads)++;
        // Each request reads the clock twice: at its start and at its end.
        return std::chrono::steady_clock::time_point{} + std::chrono::hours(n / 2) +
               (n % 2 == 1 ? elapsed : 0ms);
    };
}

// What the window would hand a worker, pointing at `services` (or at a closed port).
CallContext contextFor(const WorkerServices* services, const QTemporaryDir& iconDir) {
    CallContext context;
    context.email = Email;
    context.password = SecretText(Password);
    context.userId = UserId;
    context.selectedCompetence = "FACT";
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort());
    context.endpoints.AccountServiceURL = services ? services->accountUrl() : closed + kAccountPath;
    context.endpoints.CallbackServiceURL =
        services ? services->callbackUrl("/button") : closed + "/button";
    if (services)
        context.transport.caFile = services->caFile();
    context.configDir = iconDir.path().toStdString() + "/";
    context.keySuffix = TestKeySuffix;
    return context;
}

// Starts a worker for the operation of that name and serves its hand-overs until it has
// deleted itself.
bool runWorker(const std::string& operation, CallContext context, RecordingHost& host) {
    const std::optional<Action> action = actionNamed(operation);
    if (!action)
        return false;
    auto* worker = new TCallThread(true, *action, std::move(context), host);
    // An event loop of our own serves each hand-over at once; a polling wait would sleep
    // between them.
    QEventLoop loop;
    QObject::connect(worker, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    worker->Start();
    loop.exec();
    return TCallThread::running() == 0;
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class TestCallThread : public QObject {
    Q_OBJECT

private slots:
    void init();
    void loaderAroundEveryChain_data();
    void loaderAroundEveryChain();
    void unknownCodeDoesNothing_data();
    void unknownCodeDoesNothing();
    void chains_data();
    void chains();
    void requestsOnTheWire();
    void noAnswerTexts_data();
    void noAnswerTexts();
    void retryActionPerStep_data();
    void retryActionPerStep();
    void unreadableAnswers_data();
    void unreadableAnswers();
    void saltsForShortPasswords_data();
    void saltsForShortPasswords();
    void loginOutcomes_data();
    void loginOutcomes();
    void iconsCachedOnlyWhenPng_data();
    void iconsCachedOnlyWhenPng();
    void failedIconIsNotAskedAgain();
    void iconsShareOneBudget();
    void endedSessionChangesNothing_data();
    void endedSessionChangesNothing();
    void exchangeAbandonedWithItsSession();
    void iconOfAnEndedSessionIsNotFailed();
    void stepThrowingOnTheMainThread_data();
    void stepThrowingOnTheMainThread();
    void missingModuleSaysSo_data();
    void missingModuleSaysSo();
    void onlyWrittenFieldsGoBack_data();
    void onlyWrittenFieldsGoBack();
    void identityWithControlCharacters_data();
    void identityWithControlCharacters();

private:
    // A folder of its own for every case: icons that failed are remembered by path.
    std::unique_ptr<QTemporaryDir> iconDir_;
};

void TestCallThread::init() {
    QCOMPARE(TCallThread::running(), 0);
    iconDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(iconDir_->isValid());
}

void TestCallThread::loaderAroundEveryChain_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("servicesUp");
    for (const char* code : {"LoginEC", "ForgetPassword", "GetElig", "SendDring", "GetSalt"}) {
        QTest::addRow("%s, answered", code) << QString(code) << true;
        QTest::addRow("%s, refused", code) << QString(code) << false;
    }
}

void TestCallThread::loaderAroundEveryChain() {
    QFETCH(QString, operation);
    QFETCH(bool, servicesUp);
    WorkerServices services;
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(),
                      contextFor(servicesUp ? &services : nullptr, *iconDir_), host));
    QVERIFY(!host.offMainThread);
    QCOMPARE(host.calls.first(), QString("ShowLoader"));
    QCOMPARE(host.calls.last(), QString("HideLoader"));
    QCOMPARE(int(host.calls.count("ShowLoader")), 1);
    QCOMPARE(host.argumentsOf("ShowRetryButton").isEmpty(), servicesUp);
}

// The two retry actions that lead back to a screen are no operation codes of a chain.
void TestCallThread::unknownCodeDoesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("RELOG") << "RELOG";
    QTest::newRow("REFORGET") << "REFORGET";
}

void TestCallThread::unknownCodeDoesNothing() {
    QFETCH(QString, operation);
    WorkerServices services;
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host));
    QCOMPARE(host.calls, (QStringList{"ShowLoader", "HideLoader"}));
    QVERIFY(host.states.empty());
    QCOMPARE(services.steps(), QStringList{});
}

void TestCallThread::chains_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("actionTexts");
    QTest::newRow("LoginEC") << "LoginEC" << QStringList{"login", "salt", "elig"}
                             << QStringList{"LoginEC", "GetSalt", "GetElig"};
    QTest::newRow("ForgetPassword") << "ForgetPassword" << QStringList{"token", "reset"}
                                    << QStringList{"GetToken", "ForgetPassword"};
    QTest::newRow("GetElig") << "GetElig" << QStringList{"salt", "elig"}
                             << QStringList{"GetSalt", "GetElig"};
    QTest::newRow("SendDring") << "SendDring" << QStringList{"salt", "dring"}
                               << QStringList{"GetSalt", "SendDring"};
    QTest::newRow("GetSalt") << "GetSalt" << QStringList{"salt"} << QStringList{"GetSalt"};
    QTest::newRow("GetToken") << "GetToken" << QStringList{"token"} << QStringList{"GetToken"};
}

void TestCallThread::chains() {
    QFETCH(QString, operation);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, actionTexts);
    WorkerServices services;
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host));
    QCOMPARE(services.steps(), requests);
    QCOMPARE(host.argumentsOf("ShowActionText"), actionTexts);
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{});
}

// What each step sends, with the results of the earlier steps of the same chain.
void TestCallThread::requestsOnTheWire() {
    WorkerServices services;
    RecordingHost host;
    QVERIFY(runWorker("ForgetPassword", contextFor(&services, *iconDir_), host));
    QVERIFY(runWorker("LoginEC", contextFor(&services, *iconDir_), host));
    QVERIFY(runWorker("SendDring", contextFor(&services, *iconDir_), host));
    const auto sent = services.requests();
    QCOMPARE(sent.size(), std::size_t(7));

    const std::string salt = WorkerServices::fullSalt();
    const std::string password =
        formPassword(CalculatedPassword(salt, UserId, std::string(TestKeySuffix)));
    QCOMPARE(bytes(sent[0].target),
             bytes(kAccountPath +
                   "?maps={%20%27header%27:%20{%20%27operation%27:%20%27GetToken%27%2C%20%27"
                   "version%27:%201%2C%20%27userAgent%27:%20%27KestalDesktop%27%2C%20%27"
                   "ipAddress%27:%27127.0.0.1%27}}"));
    QCOMPARE(bytes(sent[1].body), bytes(mapsField(forgetPasswordRequestText("T0K", Email))));
    QCOMPARE(bytes(sent[2].body), bytes(mapsField(loginRequestText(Email, Password))));
    QCOMPARE(bytes(sent[3].target), QByteArray("/button?"));
    QCOMPARE(bytes(sent[4].body), bytes(eligibilityBody(UserId, salt, password)));
    QCOMPARE(bytes(sent[6].body), bytes(dringBody(UserId, salt, password, "FACT")));
}

void TestCallThread::noAnswerTexts_data() {
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("elapsedMs"); // -1: the real clock
    QTest::addColumn<QString>("message");
    const QString connection = text(ConnectionText);
    const QString timeout = text(TimeoutText);
    QTest::newRow("connection refused") << true << -1 << connection;
    QTest::newRow("refused after 10 000 ms") << true << 10000 << connection;
    QTest::newRow("refused after 10 001 ms") << true << 10001 << timeout;
    QTest::newRow("blank answer at once") << false << -1 << connection;
    QTest::newRow("blank answer after 10 000 ms") << false << 10000 << connection;
    QTest::newRow("blank answer after 10 001 ms") << false << 10001 << timeout;
}

void TestCallThread::noAnswerTexts() {
    QFETCH(bool, refused);
    QFETCH(int, elapsedMs);
    QFETCH(QString, message);
    WorkerServices services;
    services.set("salt", " \t\r\n \n");
    CallContext context = contextFor(refused ? nullptr : &services, *iconDir_);
    if (elapsedMs >= 0)
        context.clock = clockWithElapsed(std::chrono::milliseconds(elapsedMs));
    RecordingHost host;
    QVERIFY(runWorker("GetSalt", std::move(context), host));
    QCOMPARE(host.calls,
             (QStringList{"ShowLoader", "ShowActionText GetSalt", "ShowMessageText " + message,
                          "ShowRetryButton GetSalt", "HideLoader"}));
}

void TestCallThread::retryActionPerStep_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("silentStep");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("retryAction");
    auto row = [](const char* operation, const char* step, QStringList requests,
                  const char* retry) {
        QTest::addRow("%s, %s", operation, step)
            << QString(operation) << QString(step) << requests << QString(retry);
    };
    row("LoginEC", "login", {"login"}, "LoginEC");
    // Once the login is accepted the password is gone from the window: the retry resumes
    // from the salt, as for a remembered customer.
    row("LoginEC", "salt", {"login", "salt"}, "GetElig");
    row("LoginEC", "elig", {"login", "salt", "elig"}, "GetElig");
    row("ForgetPassword", "token", {"token"}, "REFORGET");
    row("ForgetPassword", "reset", {"token", "reset"}, "REFORGET");
    row("GetElig", "salt", {"salt"}, "GetElig");
    row("GetElig", "elig", {"salt", "elig"}, "GetElig");
    row("SendDring", "salt", {"salt"}, "SendDring");
    row("SendDring", "dring", {"salt", "dring"}, "SendDring");
    row("GetSalt", "salt", {"salt"}, "GetSalt");
}

void TestCallThread::retryActionPerStep() {
    QFETCH(QString, operation);
    QFETCH(QString, silentStep);
    QFETCH(QStringList, requests);
    QFETCH(QString, retryAction);
    WorkerServices services;
    services.set(silentStep.toStdString(), "\r\n");
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host));
    QCOMPARE(services.steps(), requests);
    QCOMPARE(host.argumentsOf("ShowMessageText"), QStringList{text(ConnectionText)});
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{retryAction});
    QCOMPARE(host.calls.last(), QString("HideLoader"));
}

void TestCallThread::unreadableAnswers_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("retryAction");
    QTest::addColumn<QString>("message");
    const QString unreadable = text(UnreadableText);
    const QString noValue = text(NoValueText);
    const QStringList login{"login"};
    QTest::newRow("login, HTML page")
        << "LoginEC"
        << "login" << QByteArray("<html>502</html>") << login << "LoginEC" << unreadable;
    QTest::newRow("login, user without civilite")
        << "LoginEC"
        << "login" << QByteArray("{\"user\":{\"id\":1,\"nom\":\"X\"}}") << login << "LoginEC"
        << unreadable;
    QTest::newRow("login, error status true")
        << "LoginEC"
        << "login" << QByteArray("{\"error\":{\"status\":true,\"message\":\"m\"}}") << login
        << "LoginEC" << unreadable;
    QTest::newRow("login, null") << "LoginEC"
                                 << "login" << QByteArray("null") << login << "LoginEC" << noValue;
    QTest::newRow("token, error without message")
        << "ForgetPassword"
        << "token" << QByteArray("{\"error\":{\"status\":500}}") << QStringList{"token"}
        << "REFORGET" << unreadable;
    QTest::newRow("token, null") << "ForgetPassword"
                                 << "token" << QByteArray("\xEF\xBB\xBFnull")
                                 << QStringList{"token"} << "REFORGET" << noValue;
    QTest::newRow("reset, result without message")
        << "ForgetPassword"
        << "reset" << QByteArray("{\"result\":{\"status\":200}}") << QStringList{"token", "reset"}
        << "REFORGET" << unreadable;
    // Mark bytes go after the line is trimmed, which leaves an empty value here.
    QTest::newRow("salt, empty value") << "SendDring"
                                       << "salt" << QByteArray("Salt: \xEF\xBB\xBF\r\n")
                                       << QStringList{"salt"} << "SendDring" << unreadable;
    QTest::newRow("eligibility, level 11")
        << "GetElig"
        << "elig" << QByteArray("Statut:OK\nEligibiliteKestalDigital:1\nComp1:C1;s;T;11\n")
        << QStringList{"salt", "elig"} << "GetElig" << unreadable;
    QTest::newRow("eligibility in a login, level x")
        << "LoginEC"
        << "elig" << QByteArray("Statut:OK\nEligibiliteKestalDigital:1\nComp1:s;T;x\n")
        << QStringList{"login", "salt", "elig"} << "GetElig" << unreadable;
}

// The chain stops with the generic failure and its retry button; the loader still goes.
void TestCallThread::unreadableAnswers() {
    QFETCH(QString, operation);
    QFETCH(QString, step);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, requests);
    QFETCH(QString, retryAction);
    QFETCH(QString, message);
    WorkerServices services;
    services.set(step.toStdString(), answer.toStdString());
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host));
    QCOMPARE(services.steps(), requests);
    const QStringList tail{"ShowMessageText " + message, "ShowRetryButton " + retryAction,
                           "HideLoader"};
    QCOMPARE(host.calls.mid(host.calls.size() - 3), tail);
    QCOMPARE(host.argumentsOf("BuildCompetenceMenu"), QStringList{});
    if (step == "login")
        QCOMPARE(host.argumentsOf("acceptLogin"), QStringList{});
}

void TestCallThread::saltsForShortPasswords_data() {
    QTest::addColumn<int>("shortSalts");
    QTest::addColumn<int>("saltRequests");
    QTest::addColumn<bool>("eligibilitySent");
    QTest::newRow("one short, then a full one") << 1 << 2 << true;
    QTest::newRow("nine short, the tenth full") << 9 << 10 << true;
    QTest::newRow("always short: ten salts, then the failure") << 100 << 10 << false;
}

void TestCallThread::saltsForShortPasswords() {
    QFETCH(int, shortSalts);
    QFETCH(int, saltRequests);
    QFETCH(bool, eligibilitySent);
    WorkerServices services;
    std::deque<Reply> salts(static_cast<std::size_t>(shortSalts),
                            Reply(200, "Salt:" + WorkerServices::shortSalt()));
    salts.push_back(Reply(200, "Salt:" + WorkerServices::fullSalt()));
    services.set("salt", std::move(salts));
    RecordingHost host;
    QVERIFY(runWorker("GetElig", contextFor(&services, *iconDir_), host));
    QCOMPARE(int(services.steps().count("salt")), saltRequests);
    QCOMPARE(services.steps().contains("elig"), eligibilitySent);
    QCOMPARE(int(host.calls.count("appendVersionDot")), saltRequests - 1);
    QCOMPARE(host.argumentsOf("ShowRetryButton"),
             eligibilitySent ? QStringList{} : QStringList{"GetElig"});
    if (!eligibilitySent)
        QCOMPARE(host.argumentsOf("ShowMessageText"), QStringList{text(UnreadableText)});
}

void TestCallThread::loginOutcomes_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("windowActions"); // login-specific hand-overs, in order
    QTest::addColumn<QString>("userId");            // as the window holds it at the end
    const QStringList chain{"login", "salt", "elig"};
    QTest::newRow("accepted")
        << QByteArray("{\"user\":{\"id\":1234,\"civilite\":\"M\",\"nom\":\"Exemple\"}}") << chain
        << QStringList{"acceptLogin 1234|M|Exemple"} << QString::fromStdString(UserId);
    QTest::newRow("refused, 401")
        << QByteArray("{\"error\":{\"status\":\"401\",\"message\":\"m\"}}") << QStringList{"login"}
        << QStringList{text("ShowMessageText \n\nL'identification est erronée.\nVeuillez vérifier "
                            "votre identifiant et mot de passe"),
                       "ShowRetryButton RELOG"}
        << QString();
    QTest::newRow("refused, 400")
        << QByteArray("{\"error\":{\"status\":400,\"message\":\"m\"}}") << QStringList{"login"}
        << QStringList{"markEmailRejected",
                       text("ShowMessageText \n\nL'adresse E-mail semble incorrecte !"),
                       "ShowRetryButton RELOG"}
        << QString();
    QTest::newRow("user and error")
        << QByteArray("{\"user\":{\"id\":\"77\",\"civilite\":\"Mme\","
                      "\"nom\":\"Martin\"},\"error\":{\"status\":"
                      "\"500\",\"message\":\"Erreur\"}}")
        << QStringList{"login"}
        << QStringList{"acceptLogin 77|Mme|Martin", "ShowMessageText \n\nErreur",
                       "ShowRetryButton RELOG"}
        << QString(14, ' ') + "77";
    QTest::newRow("neither user nor error")
        << QByteArray("{\"status\":\"ok\"}") << chain << QStringList{} << QString();
}

// Whether the chain goes on after the login, with which identifier; and the password
// reaches nothing the window sees.
void TestCallThread::loginOutcomes() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, windowActions);
    QFETCH(QString, userId);
    WorkerServices services;
    services.set("login", {jsonReply(answer.toStdString())});
    RecordingHost host;
    CallContext context = contextFor(&services, *iconDir_);
    context.userId = "   remembered 1"; // a login forgets the remembered customer first
    QVERIFY(runWorker("LoginEC", std::move(context), host));
    QCOMPARE(services.steps(), requests);
    QStringList actions;
    for (const QString& call : host.calls)
        if (call.startsWith("acceptLogin") || call.startsWith("markEmailRejected") ||
            call.startsWith("ShowRetryButton") || call.startsWith("ShowMessageText"))
            actions << call;
    QCOMPARE(actions, windowActions);
    QCOMPARE(QString::fromStdString(host.lastState().UserID), userId);
    if (requests.contains("elig"))
        QVERIFY(services.requests().back().body.starts_with("Id=" + userId.toStdString() + "&"));

    QVERIFY(!host.calls.join('\n').contains(QString::fromStdString(PasswordCore)));
    for (const CallState& state : host.states)
        for (const std::string& field : {state.UserID, state.Salt, state.PhoneNumber,
                                         state.JSONRoot, state.ParsedTitle, state.ParsedCode})
            QVERIFY(field.find(PasswordCore) == std::string::npos);
}

void TestCallThread::iconsCachedOnlyWhenPng_data() {
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<bool>("cachedBefore");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QByteArray>("cachedAfter"); // empty: no file
    const std::string png = Png.toStdString();
    QTest::newRow("PNG") << Png << false << true << Png;
    QTest::newRow("PNG declaring 5000 x 5000")
        << QByteArray::fromStdString(withDeclaredSize(png, 5000, 5000)) << false << true
        << QByteArray();
    QTest::newRow("PNG of 300 x 20")
        << QByteArray::fromStdString(pngPicture(300, 20)) << false << true << QByteArray();
    QTest::newRow("PNG cut short") << Png.left(Png.size() - 20) << false << true << QByteArray();
    QTest::newRow("HTML error page")
        << QByteArray("<html>404</html>") << false << true << QByteArray();
    QTest::newRow("empty answer") << QByteArray() << false << true << QByteArray();
    QTest::newRow("already cached")
        << QByteArray("<html>404</html>") << true << false << QByteArray("cached");
}

void TestCallThread::iconsCachedOnlyWhenPng() {
    QFETCH(QByteArray, download);
    QFETCH(bool, cachedBefore);
    QFETCH(bool, fetched);
    QFETCH(QByteArray, cachedAfter);
    WorkerServices services;
    services.set("elig", "Statut:OK\nEligibiliteKestalDigital:1\nNumTel:+33123456789\n"
                         "Comp1:FACT;" +
                             services.callbackUrl("/icons/phone") + ";Factures;0\n");
    services.set("icon", {Reply(200, download.toStdString(), "image/png")});
    const QString iconFile = "b1d8337a65112af0c72267958a83a4b0.png"; // MD5 of phone_33x30.png
    const QString iconPath = iconDir_->filePath(iconFile);
    if (cachedBefore) {
        QFile file(iconPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
    }
    RecordingHost host;
    QVERIFY(runWorker("GetElig", contextFor(&services, *iconDir_), host));
    QCOMPARE(services.steps().contains("icon"), fetched);
    QCOMPARE(host.argumentsOf("BuildCompetenceMenu"), QStringList{"1"});
    QCOMPARE(QString::fromStdString(host.topics.at(0).IconFile), iconFile);
    QCOMPARE(QString::fromStdString(host.lastState().PhoneNumber), QString("123456789"));
    QStringList files = QDir(iconDir_->path()).entryList(QDir::Files | QDir::Hidden);
    files.removeOne(FolderLock::LockFileName); // the lock file its writers share
    QCOMPARE(files, cachedAfter.isEmpty() ? QStringList{} : QStringList{iconFile});
    if (!cachedAfter.isEmpty()) {
        QFile file(iconPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), cachedAfter);
    }
}

// A topic list of `count` topics, each with an icon of its own.
std::string topicsWithIcons(const WorkerServices& services, int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n)
        lines.push_back(topicLine(numbered("C", n), services.callbackUrl(numbered("/icons/i", n)),
                                  numbered("T", n), 0));
    return eligibleAnswer(lines, "0123456789", "\n");
}

// A body cut off by its server: the exchange did not end normally, so nothing is cached,
// and the icon is not asked for again in this run of the program.
void TestCallThread::failedIconIsNotAskedAgain() {
    WorkerServices services;
    services.set("elig", topicsWithIcons(services, 1));
    Reply cut(200, Png.toStdString(), "image/png");
    cut.kind = Reply::Kind::CloseAfter;
    cut.stallAfterBytes = std::size_t(Png.size()) - 10;
    services.set("icon", {cut, Reply(200, Png.toStdString(), "image/png")});
    for (int run = 0; run < 2; ++run) {
        RecordingHost host;
        QVERIFY(runWorker("GetElig", contextFor(&services, *iconDir_), host));
        QCOMPARE(host.argumentsOf("BuildCompetenceMenu"), QStringList{"1"});
    }
    QCOMPARE(services.steps(), (QStringList{"salt", "elig", "icon", "salt", "elig"}));
    QCOMPARE(QDir(iconDir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A server that never sends its icons holds the menu back for the budget, not for one wait
// per icon; the icons left are not asked for.
void TestCallThread::iconsShareOneBudget() {
    WorkerServices services;
    services.set("elig", topicsWithIcons(services, 3));
    Reply silent;
    silent.kind = Reply::Kind::Silent;
    services.set("icon", {silent});
    CallContext context = contextFor(&services, *iconDir_);
    context.iconBudget = 600ms;
    RecordingHost host;
    const auto start = std::chrono::steady_clock::now();
    QVERIFY(runWorker("GetElig", std::move(context), host));
    QVERIFY(std::chrono::steady_clock::now() - start < 5s);
    QCOMPARE(host.argumentsOf("BuildCompetenceMenu"), QStringList{"3"});
    QCOMPARE(services.steps(), (QStringList{"salt", "elig", "icon"}));
    RecordingHost again;
    QVERIFY(runWorker("GetElig", contextFor(&services, *iconDir_), again));
    QCOMPARE(services.steps().count("icon"), 1);
}

// The customer logs out (or another logs in) while the worker is at the step named: from
// the next hand-over on, the worker changes nothing in the window and sends nothing more;
// at its end it asks to hide the loader of its own session.
void TestCallThread::endedSessionChangesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("endingAt"); // the action text shown when the session ends
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("login, before its request") << "LoginEC"
                                               << "LoginEC" << QStringList{};
    QTest::newRow("login, at the salt") << "LoginEC"
                                        << "GetSalt" << QStringList{"login"};
    QTest::newRow("login, at the eligibility") << "LoginEC"
                                               << "GetElig" << QStringList{"login", "salt"};
    QTest::newRow("call-back, at the call-back") << "SendDring"
                                                 << "SendDring" << QStringList{"salt"};
}

void TestCallThread::endedSessionChangesNothing() {
    QFETCH(QString, operation);
    QFETCH(QString, endingAt);
    QFETCH(QStringList, requests);
    WorkerServices services;
    RecordingHost host;
    qsizetype callsWhenEnded = -1;
    std::size_t changesWhenEnded = 0;
    host.onActionText = [&](RecordingHost& h) {
        if (h.calls.last() == "ShowActionText " + endingAt) {
            h.sessions->startNext();
            callsWhenEnded = h.calls.size();
            changesWhenEnded = h.changes.size();
        }
    };
    CallContext context = contextFor(&services, *iconDir_);
    context.sessions = host.sessions;
    context.session = host.sessions->startNext();
    QVERIFY(runWorker(operation.toStdString(), std::move(context), host));
    QCOMPARE(services.steps(), requests);
    QVERIFY(callsWhenEnded > 0);
    QCOMPARE(host.calls.mid(callsWhenEnded),
             QStringList{"hideLoaderOf " + QString::number(host.sessions->current() - 1)});
    QCOMPARE(host.changes.size(), changesWhenEnded);
}

// A worker whose exchange is under way when its customer leaves gives it up at once: the
// server here never answers and the bounds are far beyond the test's own, so only the end
// of the session can end the worker.
void TestCallThread::exchangeAbandonedWithItsSession() {
    WorkerServices services;
    RecordingHost host;
    services.set("elig", std::deque<Reply>{});
    services.intercept = [&host](const RecordedRequest& request) -> std::optional<Reply> {
        if (stepOf(request) != "elig")
            return std::nullopt;
        host.sessions->startNext(); // the customer logs out while the service thinks
        Reply silent;
        silent.kind = Reply::Kind::Silent;
        return silent;
    };
    CallContext context = contextFor(&services, *iconDir_);
    context.transport.readTimeout = context.transport.exchangeLimit = 10min;
    context.sessions = host.sessions;
    context.session = host.sessions->startNext();
    const std::uint64_t session = context.session;
    QVERIFY(runWorker("GetElig", std::move(context), host));
    QCOMPARE(services.steps(), (QStringList{"salt", "elig"}));
    QCOMPARE(host.argumentsOf("ShowMessageText"), QStringList{});
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{});
    QCOMPARE(host.calls.last(), "hideLoaderOf " + QString::number(session));
}

// An icon given up because its customer left has not failed: the next customer's list
// asks for it again and gets it.
void TestCallThread::iconOfAnEndedSessionIsNotFailed() {
    WorkerServices services;
    services.set("elig", topicsWithIcons(services, 1));
    services.set("icon", std::deque<Reply>{});
    RecordingHost host;
    std::atomic<bool> first{true};
    services.icon = [&host, &first](const RecordedRequest&) {
        if (!first.exchange(false))
            return Reply(200, Png.toStdString(), "image/png");
        host.sessions->startNext();
        Reply silent;
        silent.kind = Reply::Kind::Silent;
        return silent;
    };
    for (int customer = 0; customer < 2; ++customer) {
        CallContext context = contextFor(&services, *iconDir_);
        context.transport.readTimeout = context.transport.exchangeLimit = 10min;
        context.sessions = host.sessions;
        context.session = host.sessions->startNext();
        QVERIFY(runWorker("GetElig", std::move(context), host));
    }
    QCOMPARE(services.steps(), (QStringList{"salt", "elig", "icon", "salt", "elig", "icon"}));
    QCOMPARE(host.argumentsOf("BuildCompetenceMenu"), QStringList{"1"});
    QCOMPARE(QDir(iconDir_->path()).entryList(QDir::Files).size(), 1);
}

// A step of the window that throws stays on the main thread: the worker takes it as a
// failed step, says so, offers the retry and still hides the loader.
void TestCallThread::stepThrowingOnTheMainThread_data() {
    QTest::addColumn<QString>("throwIn");
    QTest::addColumn<QString>("retryAction");
    QTest::newRow("building the menu") << "BuildCompetenceMenu"
                                       << "GetElig";
    QTest::newRow("showing the action") << "ShowActionText"
                                        << "GetElig";
    QTest::newRow("taking the state") << "mirrorState"
                                      << "GetElig";
}

void TestCallThread::stepThrowingOnTheMainThread() {
    QFETCH(QString, throwIn);
    QFETCH(QString, retryAction);
    WorkerServices services;
    services.set("elig", topicsWithIcons(services, 1));
    RecordingHost host;
    host.throwIn = throwIn;
    QVERIFY(runWorker("GetElig", contextFor(&services, *iconDir_), host));
    QCOMPARE(host.argumentsOf("ShowMessageText"), QStringList{text(UnreadableText)});
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{retryAction});
    QCOMPARE(host.calls.last(), QString("HideLoader"));
}

// Without its network module the program can send nothing: the window says the
// application is incomplete and offers to quit, never a retry that cannot work.
void TestCallThread::missingModuleSaysSo_data() {
    QTest::addColumn<QString>("operation");
    for (const char* operation : {"LoginEC", "ForgetPassword", "GetElig", "SendDring", "GetSalt"})
        QTest::newRow(operation) << operation;
}

void TestCallThread::missingModuleSaysSo() {
    QFETCH(QString, operation);
    WorkerServices services;
    RecordingHost host;
    const network::Functions* const module = networkModule();
    replaceNetworkModule(nullptr, "removed by the test");
    const bool ended = runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host);
    replaceNetworkModule(module, "");
    QVERIFY(ended);
    QCOMPARE(services.steps(), QStringList{});
    QCOMPARE(host.argumentsOf("ShowMessageText"),
             QStringList{text("\nUn problème est survenu.\n\nL'application est incomplète : "
                              "merci de la réinstaller.")});
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{});
    QCOMPARE(host.calls.mid(host.calls.size() - 2), (QStringList{"ShowQuitButton", "HideLoader"}));
}

// A worker hands back only the fields its own steps wrote, never the copies it was given:
// an identifier or a salt written meanwhile by the window stays.
void TestCallThread::onlyWrittenFieldsGoBack_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("written");
    const QString time = "RequestStartTime";
    QTest::newRow("LoginEC") << "LoginEC" << QStringList{"UserID",     "Salt",        "PhoneNumber",
                                                         time,         "JSONRoot",    "ParsedTitle",
                                                         "ParsedCode", "ParsedLevel", "Groups"};
    QTest::newRow("GetElig") << "GetElig"
                             << QStringList{"Salt",       "PhoneNumber", time,    "ParsedTitle",
                                            "ParsedCode", "ParsedLevel", "Groups"};
    QTest::newRow("SendDring") << "SendDring" << QStringList{"Salt", time};
    QTest::newRow("GetSalt") << "GetSalt" << QStringList{"Salt", time};
    QTest::newRow("ForgetPassword") << "ForgetPassword" << QStringList{time, "JSONRoot"};
}

void TestCallThread::onlyWrittenFieldsGoBack() {
    QFETCH(QString, operation);
    QFETCH(QStringList, written);
    WorkerServices services;
    services.set("elig", topicsWithIcons(services, 1));
    RecordingHost host;
    QVERIFY(runWorker(operation.toStdString(), contextFor(&services, *iconDir_), host));
    QSet<QString> fields;
    for (const StateChange& change : host.changes) {
        const std::pair<bool, const char*> set[] = {
            {bool(change.UserID), "UserID"},
            {bool(change.Salt), "Salt"},
            {bool(change.PhoneNumber), "PhoneNumber"},
            {bool(change.RequestStartTime), "RequestStartTime"},
            {bool(change.JSONRoot), "JSONRoot"},
            {bool(change.ParsedTitle), "ParsedTitle"},
            {bool(change.ParsedCode), "ParsedCode"},
            {bool(change.ParsedLevel), "ParsedLevel"},
            {bool(change.Groups), "Groups"}};
        for (const auto& [isSet, name] : set)
            if (isSet)
                fields << name;
    }
    QCOMPARE(fields, QSet<QString>(written.begin(), written.end()));
}

// The identity is written to the settings file and shown: a control character in it could
// add lines to the file. Such an answer is unreadable and nothing of it reaches the window.
void TestCallThread::identityWithControlCharacters_data() {
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("line break in the name")
        << QByteArray(R"({"id":1234,"civilite":"M","nom":"X\nproxy=1\nproxyhost=evil"})");
    QTest::newRow("carriage return in the title")
        << QByteArray(R"({"id":1234,"civilite":"M\r","nom":"X"})");
    QTest::newRow("tab in the identifier")
        << QByteArray(R"({"id":"12\t34","civilite":"M","nom":"X"})");
    QTest::newRow("NUL in the name") << QByteArray(R"({"id":1234,"civilite":"M","nom":"X\u0000"})");
}

void TestCallThread::identityWithControlCharacters() {
    QFETCH(QByteArray, user);
    WorkerServices services;
    services.set("login", {jsonReply("{\"user\":" + user.toStdString() + "}")});
    RecordingHost host;
    QVERIFY(runWorker("LoginEC", contextFor(&services, *iconDir_), host));
    QCOMPARE(services.steps(), QStringList{"login"});
    QVERIFY(host.argumentsOf("acceptLogin").isEmpty());
    QCOMPARE(host.argumentsOf("ShowMessageText"), QStringList{text(UnreadableText)});
    QCOMPARE(host.argumentsOf("ShowRetryButton"), QStringList{"LoginEC"});
    QCOMPARE(QString::fromStdString(host.lastState().UserID), QString());
}

QTEST_GUILESS_MAIN(TestCallThread)
#include "test_call_thread.moc"
