#include "demo-service/demo_accounts.h"
#include "demo-service/demo_server.h"
#include "demo-service/topic_tree.h"
#include "service/callback/request_password.h"
#include "service/text/key_value.h"
#include "service/transport/url_encoding.h"
#include "stand_in_tls.h"
#include "support/loopback_socket.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using nlohmann::json;

namespace kestal::test {
namespace {

// Goes both into the server options and into the client's password calculation. The two must
// agree, or correctly built button requests are refused too.
constexpr const char* DemoKeySuffix = "Te5tK3y9";
constexpr const char* formType = "application/x-www-form-urlencoded";
// Binary, with zero bytes, as a real PNG file.
const std::string iconBytes = std::string("\x89PNG\r\n\x1a\n") + std::string(3, '\0') + "icon";

// The typed text inside a quoted piece of a request text, escaped as the client does.
std::string escaped(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\'')
            out += "\\u0027";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += QString::asprintf("\\u%04X", c).toStdString();
        else
            out += c;
    }
    return out;
}

// The version is a bare number here and a quoted string in the other two texts, so the server has
// to accept both forms.
const std::string tokenText = "{ 'header': { 'operation': 'GetToken', 'version': 1, 'userAgent': "
                              "'KestalDesktop', 'ipAddress':'127.0.0.1'}}";

// Only the two typed values are escaped. A raw quote in either would end its string early and
// change the structure of the request text.
std::string loginText(const std::string& email, const std::string& password) {
    return "{ 'header': { 'operation': 'LoginEC', 'version': '1', 'userAgent': "
           "'KestalDesktop', 'ipAddress':'127.0.0.1'}, 'email':'" +
           escaped(email) + "', 'password':'" + escaped(password) + "'}";
}

// The token sits inside the header object, beside the operation, while the address is a member of
// the outer object. The token is inserted without escaping, so callers must pass one that holds no
// quote or backslash.
std::string forgetText(const std::string& token, const std::string& email) {
    return "{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'userAgent': "
           "'KestalDesktop', 'ipAddress':'127.0.0.1', 'token':'" +
           token + "'}, 'email':'" + escaped(email) + "'}";
}

// The request password as it travels in the form body.
std::string formPwd(std::string pwd) {
    // In a form body a raw + is read as a space, so it has to be escaped. Other characters, the =
    // padding included, stay as they are: ab+/c== becomes ab%2B%2Fc==.
    std::string out;
    for (char c : pwd)
        out += c == '+' ? "%2B" : c == '/' ? "%2F" : std::string(1, c);
    return out;
}

// The id goes in exactly as given, padding spaces included, so a test can send a malformed one.
// Only the password is escaped.
std::string buttonBody(const std::string& userId, const std::string& salt, const std::string& pwd,
                       const std::string& methode, const std::string& competence = {}) {
    std::string body = "Id=" + userId + "&Salt=" + salt + "&Pwd=" + formPwd(pwd) +
                       "&KestalDigital=1&Methode=" + methode;
    // The topic code is sent with a call-back request only; for another method the argument is
    // silently dropped.
    if (methode == "DRING")
        body += "&Competence=" + competence;
    return body;
}

struct Reply {
    // Lets a test tell a dropped connection from an HTTP refusal, since no HTTP status is
    // negative.
    int status = -1; // -1: no answer
    std::string body;
    std::string contentType;
};

// JSON as text, so that a failed comparison shows both sides.
QString text(const json& value) {
    // Object members are dumped in sorted key order, so two objects that differ only in the order
    // of their members give the same text.
    return QString::fromStdString(value.dump());
}

// The result is false when no response arrived, and reading through it would then be invalid. The
// default Reply with status -1 stands in for that case.
Reply toReply(const httplib::Result& result) {
    return result ? Reply{result->status, result->body, result->get_header_value("Content-Type")}
                  : Reply{};
}

// Opens a connection, sends nothing, and waits for the server to close it.
bool serverClosesIdleConnection(int port) {
    const detail::NativeSocket socket =
        detail::connectLoopback("127.0.0.1", static_cast<std::uint16_t>(port));
    const detail::StopSignal never;
    detail::SocketWait wait{socket};
    char byte = 0;
    const bool closed = socket != detail::NoSocket &&
                        detail::waitForAny({&wait, 1}, never, 30000) &&
                        detail::receiveSome(socket, &byte, 1) == 0;
    detail::closeSocket(socket);
    return closed;
}

// An answer of the call-back or version service, kept whole: its lines point into it.
struct Answer {
    // Members are initialised in the order of their declaration, so body must stay declared before
    // lines: the lines are split from the stored body, not from the parameter that has been moved
    // from.
    explicit Answer(std::string text) : body(std::move(text)), lines(splitLines(body)) {}
    // A copy would hold lines that still point into the body of the source. Declaring these also
    // leaves the type without a move, so an Answer is returned only as a freshly built temporary,
    // which is constructed directly in the caller's variable.
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    std::string body;
    Lines lines;
};

class DemoClient {
public:
    explicit DemoClient(const demo::Endpoints& endpoints)
        : account_(StandInTlsHost, portOf(endpoints.accountUrl)),
          callback_("127.0.0.1", portOf(endpoints.callbackUrl)) {
        reachStandInAtLoopback(account_);
        account_.set_ca_cert_path(endpoints.caFile.c_str());
        account_.enable_server_certificate_verification(true);
        account_.set_url_encode(false);
        callback_.set_url_encode(false);
    }

    static int portOf(const std::string& url) {
        const auto colon = url.rfind(':');
        return std::stoi(url.substr(colon + 1));
    }

    // Sends the request text in the query string; accountPostText sends the same maps field in the
    // body instead.
    Reply accountGet(const std::string& text) {
        return toReply(account_.Get(std::string(demo::AccountPath) + "?maps=" + EncodeUrl(text)));
    }
    Reply accountPost(const std::string& body) {
        return toReply(account_.Post(demo::AccountPath, body, formType));
    }
    Reply accountPostText(const std::string& text) {
        return accountPost("maps=" + EncodeUrl(text));
    }
    Reply callbackGet(const std::string& target) { return toReply(callback_.Get(target)); }
    Reply callbackPost(const std::string& body) {
        return toReply(callback_.Post(demo::CallbackPath, body, formType));
    }

    // Fetches a new token with each call. If there is no answer the body is empty and the parse
    // throws, which ends the calling test.
    std::string token() { return json::parse(accountGet(tokenText).body)["token"]["value"]; }

    // Each call asks the service for another salt and takes it out of the plain text answer.
    std::string salt() { return value(callbackGet("/button?").body, "Salt"); }

    // A salt with its full-length request password for `userId`, as the client insists.
    std::pair<std::string, std::string> saltAndPwd(const std::string& userId) {
        for (;;) {
            const std::string s = salt();
            const std::string pwd = CalculatedPassword(s, userId, DemoKeySuffix);
            // A shorter password is dropped together with its salt and the loop asks for a new
            // one. Tests that expect OK therefore do not depend on which salt the server happened
            // to draw.
            if (pwd.size() >= 22)
                return {s, pwd};
        }
    }

    // Performs a whole exchange: a fresh salt, its password, the form body and the post. Tests
    // that must reuse a salt or send a wrong password build the body themselves.
    Answer button(const std::string& userId, const std::string& methode,
                  const std::string& competence = {}) {
        const auto [s, pwd] = saltAndPwd(userId);
        return Answer(callbackPost(buttonBody(userId, s, pwd, methode, competence)).body);
    }

    static std::string value(const std::string& body, const char* key) {
        // The split lines live until the end of this statement. The value is returned as a string
        // of its own, so it may outlive both them and the body.
        return ExtractValue(splitLines(body), key);
    }

private:
    httplib::SSLClient account_;
    httplib::Client callback_;
};

// The caller keeps the log stream alive for as long as the server runs, which is why the streams
// are declared before the servers in this test.
std::unique_ptr<demo::DemoServer> startServer(const QString& stateDir, const QString& iconDir,
                                              std::ostream& log, bool update = false) {
    demo::DemoOptions options;
    options.stateDir = stateDir.toStdString();
    options.iconDir = iconDir.toStdString();
    options.keySuffix = DemoKeySuffix;
    options.announceUpdate = update;
    demo::HostLimits limits;
    // Short, so that idleConnectionsAreClosed need not wait long for the server to act.
    limits.idleTimeout = std::chrono::seconds(1);
    return std::make_unique<demo::DemoServer>(options, log, limits);
}

} // namespace
} // namespace kestal::test

using namespace kestal;
using namespace kestal::test;
using kestal::demo::paddedUserId;

// Qt Test runs the private slots in the order of their declaration and calls a slot named with
// _data first to supply the rows. The order matters for the log test: it comes last so that the
// log already holds the traffic of the others.
class TestDemoServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void login_data();
    void login();
    void passwordReset_data();
    void passwordReset();
    void tokenIsSpentByUse();

    void saltsAreFresh();
    void eligibility_data();
    void eligibility();
    void topicList();
    void saltServesOneRequest();
    void refusals_data();
    void refusals();
    void callBackForEveryTopic();
    void pwdWithPlusOrSlashIsDecoded();

    void version_data();
    void version();
    void icons_data();
    void icons();
    void iconFolderCoversTheTree();

    void badInputThenGoodRequest_data();
    void badInputThenGoodRequest();
    void idleConnectionsAreClosed();
    void stopRightAfterStart();
    void logShowsOutcomesButNoSecrets();

private:
    QTemporaryDir stateDir_;
    QTemporaryDir iconDir_;
    // Declared before server_, so that it is destroyed after it. The folders above outlive the
    // server in the same way.
    std::ostringstream log_;
    std::unique_ptr<kestal::demo::DemoServer> server_;
    std::unique_ptr<DemoClient> client_;
};

void TestDemoServer::initTestCase() {
    QVERIFY(stateDir_.isValid() && iconDir_.isValid());
    // Only this one icon is written, and the icon tests rely on the others being absent. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // server starts; binary mode keeps its line-end bytes unchanged.
    std::ofstream(iconDir_.filePath("livraison_33x30.png").toStdString(), std::ios::binary)
        << iconBytes;
    server_ = startServer(stateDir_.path(), iconDir_.path(), log_);
    client_ = std::make_unique<DemoClient>(server_->endpoints());
}

void TestDemoServer::cleanupTestCase() {
    // The client goes first, so that its connections are closed before the server stops.
    client_.reset();
    server_.reset();
}

void TestDemoServer::login_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // The expected user object as JSON; empty in the rows that are refused.
    QTest::addColumn<QByteArray>("user");

    // This account has a number as its id and the next one a string of digits. The comparison
    // keeps the two types apart, since 1234 and "1234" dump differently.
    QTest::newRow("accepted, id as a number")
        << "client@exemple.fr"
        << "orvane2014" << 200 << QByteArray(R"({"id":1234,"civilite":"M","nom":"Exemple"})");
    QTest::newRow("accepted, quote ampersand plus percent backslash accents")
        << "cliente@exemple.fr" << QString::fromUtf8("l'été+&50%\\") << 200
        << QByteArray(R"({"id":"20140617","civilite":"Mme","nom":"Martin"})");
    // Expects the same customer as the first row, so blanks around the address and the case of its
    // letters must not matter.
    QTest::newRow("accepted, address with blanks and capitals")
        << " Client@Exemple.FR "
        << "orvane2014" << 200 << QByteArray(R"({"id":1234,"civilite":"M","nom":"Exemple"})");
    // The accepted password of this account without its final backslash. A server that mishandled
    // the escaped backslash could confuse the two.
    QTest::newRow("password unescaped by one character")
        << "cliente@exemple.fr" << QString::fromUtf8("l'été+&50%") << 401 << QByteArray();
    QTest::newRow("wrong password") << "client@exemple.fr"
                                    << "orvane2015" << 401 << QByteArray();
    QTest::newRow("control character in password") << "client@exemple.fr"
                                                   << "orvane\t2014" << 401 << QByteArray();
    QTest::newRow("unknown address") << "inconnu@exemple.fr"
                                     << "orvane2014" << 401 << QByteArray();
    // An address of the wrong form gives 400, whereas a well-formed but unknown one gives 401.
    QTest::newRow("no at sign") << "client.exemple.fr"
                                << "orvane2014" << 400 << QByteArray();
    QTest::newRow("no dot after the at sign") << "client@exemple"
                                              << "orvane2014" << 400 << QByteArray();
    QTest::newRow("locked account") << "verrouille@exemple.fr"
                                    << "orvane2014" << 423 << QByteArray();
}

void TestDemoServer::login() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QByteArray, user);

    const Reply reply =
        client_->accountPostText(loginText(email.toStdString(), password.toStdString()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, "application/json");
    // Parsed before the status is looked at, because refusals must carry a JSON body as well.
    const json answer = json::parse(reply.body);
    if (status == 200) {
        QCOMPARE(text(answer.at("user")), text(json::parse(user.toStdString())));
    } else {
        // Inside the error object the status is a string, so a 401 answer is compared with "401"
        // in quotes.
        QCOMPARE(text(answer.at("error").at("status")), text(json(std::to_string(status))));
        QVERIFY(!answer.at("error").at("message").get<std::string>().empty());
    }
}

void TestDemoServer::passwordReset_data() {
    QTest::addColumn<QString>("token"); // "fresh" asks the service for one
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("status");

    QTest::newRow("sent") << "fresh"
                          << "client@exemple.fr" << 200;
    QTest::newRow("no token") << ""
                              << "client@exemple.fr" << 403;
    // Well formed but not obtained from the server, so it is refused for being unknown and not for
    // being absent, as in the row before.
    QTest::newRow("token never issued") << "AbCdEfGhIjKlMnOpQrStUvWxYz012345"
                                        << "client@exemple.fr" << 403;
    // This row and the ones below use a valid token, so that the status reflects the address and
    // not the token check.
    QTest::newRow("malformed address") << "fresh"
                                       << "client@exemple" << 400;
    QTest::newRow("unknown address") << "fresh"
                                     << "inconnu@exemple.fr" << 401;
    QTest::newRow("mail box out of order") << "fresh"
                                           << "boite.hs@exemple.fr" << 500;
}

void TestDemoServer::passwordReset() {
    QFETCH(QString, token);
    QFETCH(QString, email);
    QFETCH(int, status);

    // A fresh token is fetched for each row, because a token used in one row could not serve in
    // the next.
    const std::string t = token == "fresh" ? client_->token() : token.toStdString();
    const Reply reply = client_->accountPostText(forgetText(t, email.toStdString()));
    QCOMPARE(reply.status, status);
    const json answer = json::parse(reply.body);
    if (status == 200) {
        QCOMPARE(text(answer.at("result").at("status")), text(json("200")));
        QCOMPARE(text(answer.at("result").at("message")), text(json("Instructions envoyées")));
    } else {
        QCOMPARE(text(answer.at("error").at("status")), text(json(std::to_string(status))));
        QVERIFY(!answer.at("error").at("message").get<std::string>().empty());
    }
}

void TestDemoServer::tokenIsSpentByUse() {
    const std::string token = client_->token();
    QCOMPARE(client_->accountPostText(forgetText(token, "client@exemple.fr")).status, 200);
    // The request is the same as the one before, so the changed status can only come from the
    // token having been used.
    QCOMPARE(client_->accountPostText(forgetText(token, "client@exemple.fr")).status, 403);
}

void TestDemoServer::saltsAreFresh() {
    // insert reports false for a value already present, so the test fails on the first salt that
    // repeats within the 20 requests.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const Reply reply = client_->callbackGet("/button?");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, "text/plain; charset=utf-8");
        QVERIFY(reply.body.ends_with("\r\n"));
        const std::string salt = DemoClient::value(reply.body, "Salt");
        QCOMPARE(salt.size(), std::size_t(8));
        QVERIFY(std::all_of(salt.begin(), salt.end(), [](char c) { return std::isalnum(c); }));
        QVERIFY(seen.insert(salt).second);
    }
}

void TestDemoServer::eligibility_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("eligible");
    QTest::addColumn<QString>("phone");

    QTest::newRow("number id") << "1234"
                               << "1"
                               << "+33612345678";
    QTest::newRow("eight-digit id") << "20140617"
                                    << "1"
                                    << "+33698765432";
    // In these tests -1 stands for an absent value: the topic loop ends on it, and refusals
    // require a Message different from it.
    QTest::newRow("not eligible") << "5678"
                                  << "0"
                                  << "-1";
}

void TestDemoServer::eligibility() {
    QFETCH(QString, id);
    QFETCH(QString, eligible);
    QFETCH(QString, phone);

    const Answer answer = client_->button(paddedUserId(id.toStdString()), "ELIGIBILITE");
    QCOMPARE(ExtractValue(answer.lines, "Statut"), "OK");
    QCOMPARE(QString::fromStdString(ExtractValue(answer.lines, "EligibiliteKestalDigital")),
             eligible);
    QCOMPARE(QString::fromStdString(ExtractValue(answer.lines, "NumTel")), phone);
    const bool hasTopics = ExtractValue(answer.lines, "Comp1") != "-1";
    // A customer gets either topics or a message, never both: eligible means Comp1 is present and
    // Message absent, and not eligible means the reverse.
    QCOMPARE(hasTopics, eligible == "1");
    QCOMPARE(ExtractValue(answer.lines, "Message") != "-1", eligible == "0");
}

// The list must make a menu the client can build: groups before their rows, levels that
// step down one at a time, icons served by this host, at most 6 rows at the top.
void TestDemoServer::topicList() {
    const Answer answer = client_->button(paddedUserId("1234"), "ELIGIBILITE");
    const std::string iconBase =
        "http://127.0.0.1:" + std::to_string(DemoClient::portOf(server_->endpoints().callbackUrl)) +
        "/icons/";
    // The icon addresses in the list end with the bare stem. The size part, _33x30.png, appears
    // only in the names of the files and in the requests for them.
    const std::set<std::string> stems = {"commande", "livraison", "retour",       "paiement",
                                         "compte",   "garantie",  "installation", "facture",
                                         "carte",    "magasin",   "question",     "telephone"};
    // openLevel is the level of the innermost open group, or -1 when there is none, so the first
    // row has to be at level 0.
    int entries = 0, topLevel = 0, openLevel = -1;
    std::set<std::string> codes;
    for (;; ++entries) {
        // Keys count from Comp1 without gaps, and the first absent one ends the loop. entries then
        // equals the number of rows, groups included.
        const std::string value = ExtractValue(answer.lines, "Comp" + std::to_string(entries + 1));
        if (value == "-1")
            break;
        const QStringList words = QString::fromStdString(value).split(';');
        QVERIFY2(words.size() == 3 || words.size() == 4, value.c_str());
        // A topic has four words, code;icon;label;level, and a group has three because it has no
        // code. Hence the index shift by one below.
        const bool topic = words.size() == 4;
        const std::string stem = words[topic ? 1 : 0].toStdString();
        const int level = words.last().toInt();
        QVERIFY2(stem.starts_with(iconBase) && stems.count(stem.substr(iconBase.size())),
                 value.c_str());
        QVERIFY2(!words[topic ? 2 : 1].isEmpty(), value.c_str());
        // A row may sit at most one level below the open group. After a group at level 0, level 1
        // is accepted and level 2 refused.
        QVERIFY2(level >= 0 && level <= 2 && level <= openLevel + 1, value.c_str());
        if (topic)
            QVERIFY2(codes.insert(words[0].toStdString()).second, value.c_str());
        // A group opens its own level, while a topic leaves open the group it belongs to. After a
        // topic at level 1 the value is 0, so the next row may be at level 1 again but not at 2.
        openLevel = topic ? level - 1 : level;
        topLevel += level == 0;
    }
    QVERIFY(entries >= 10 && entries <= 16);
    QVERIFY(topLevel <= 6);
    // Codes are unique by the check in the loop, so equal counts mean that no topic with a code
    // was left out of the list.
    QCOMPARE(codes.size(), std::size_t(std::count_if(
                               kestal::demo::demoTopics().begin(), kestal::demo::demoTopics().end(),
                               [](const auto& t) { return !t.code.empty(); })));
}

void TestDemoServer::saltServesOneRequest() {
    const std::string id = paddedUserId("1234");
    const auto [salt, pwd] = client_->saltAndPwd(id);
    const std::string body = buttonBody(id, salt, pwd, "ELIGIBILITE");
    QCOMPARE(DemoClient::value(client_->callbackPost(body).body, "Statut"), "OK");
    // Posts exactly the same body again. Id, password and method were accepted a moment ago, so
    // the refusal comes from the spent salt.
    const Answer again(client_->callbackPost(body).body);
    QCOMPARE(ExtractValue(again.lines, "Statut"), "KO");
    QVERIFY(ExtractValue(again.lines, "Message") != "-1");
}

void TestDemoServer::refusals_data() {
    QTest::addColumn<QString>("id");    // sent as it stands
    QTest::addColumn<QString>("salt");  // "fresh" asks the service for one
    QTest::addColumn<QString>("pwdId"); // the id and key suffix the password is made of
    QTest::addColumn<QString>("pwdSuffix");
    QTest::addColumn<QString>("methode");
    QTest::addColumn<QString>("topic");

    const QString client = QString::fromStdString(paddedUserId("1234"));
    const QString other = QString::fromStdString(paddedUserId("5678"));
    // In the rows that follow, the password is computed from pwdId and pwdSuffix, which may differ
    // from what is sent. Each row spoils one thing and keeps the rest valid, so that the refusal
    // has a single cause.
    QTest::newRow("password of another customer")
        << client << "fresh" << other << DemoKeySuffix << "ELIGIBILITE"
        << "";
    QTest::newRow("password of another key suffix") << client << "fresh" << client << "Xx5tK3y9"
                                                    << "ELIGIBILITE"
                                                    << "";
    // Eight letters and digits, the same shape as an issued salt, so its form alone does not give
    // it away.
    QTest::newRow("salt never issued")
        << client << "Zz9Zz9Zz" << client << DemoKeySuffix << "ELIGIBILITE"
        << "";
    // The password is made from the same unpadded id that is sent, so the two agree and only the
    // missing spaces can be the cause.
    QTest::newRow("id without its padding spaces") << "1234"
                                                   << "fresh"
                                                   << "1234" << DemoKeySuffix << "ELIGIBILITE"
                                                   << "";
    const QString unknown = QString::fromStdString(paddedUserId("777"));
    QTest::newRow("unknown customer")
        << unknown << "fresh" << unknown << DemoKeySuffix << "ELIGIBILITE"
        << "";
    QTest::newRow("unknown method") << client << "fresh" << client << DemoKeySuffix << "RAPPEL"
                                    << "";
    QTest::newRow("call-back for an unknown topic")
        << client << "fresh" << client << DemoKeySuffix << "DRING"
        << "INCONNU";
    // Groups have no code, so asking for one amounts to sending an empty Competence field.
    QTest::newRow("call-back for a group")
        << client << "fresh" << client << DemoKeySuffix << "DRING"
        << "";
    QTest::newRow("call-back for a customer not eligible")
        << other << "fresh" << other << DemoKeySuffix << "DRING"
        << "FACTURE";
}

void TestDemoServer::refusals() {
    QFETCH(QString, id);
    QFETCH(QString, salt);
    QFETCH(QString, pwdId);
    QFETCH(QString, pwdSuffix);
    QFETCH(QString, methode);
    QFETCH(QString, topic);

    std::string s = salt.toStdString();
    std::string pwd;
    do {
        if (salt == "fresh")
            s = client_->salt();
        pwd = CalculatedPassword(s, pwdId.toStdString(), pwdSuffix.toStdString());
    } while (pwd.size() < 22 && salt == "fresh");
    const Reply reply = client_->callbackPost(
        buttonBody(id.toStdString(), s, pwd, methode.toStdString(), topic.toStdString()));
    const Answer answer(reply.body);
    QCOMPARE(ExtractValue(answer.lines, "Statut"), "KO");
    QVERIFY(ExtractValue(answer.lines, "Message") != "-1");
    QCOMPARE(ExtractValue(answer.lines, "Comp1"), "-1");
}

void TestDemoServer::callBackForEveryTopic() {
    for (const kestal::demo::Topic& topic : kestal::demo::demoTopics()) {
        // Groups have an empty code and cannot be called back about.
        if (topic.code.empty())
            continue;
        const Answer answer = client_->button(paddedUserId("20140617"), "DRING", topic.code);
        QCOMPARE(ExtractValue(answer.lines, "Statut"), "OK");
        QVERIFY(ExtractValue(answer.lines, "Message")
                    .starts_with("Votre demande de rappel a bien été "
                                 "enregistrée."));
    }
}

// "+" and "/" travel as %2B and %2F while the "=" padding stays raw; a server that takes
// "+" for a space or cuts at the second "=" refuses these.
void TestDemoServer::pwdWithPlusOrSlashIsDecoded() {
    const std::string id = paddedUserId("1234");
    int checked = 0;
    // Whether a password contains + or / depends on the salt, so salts are drawn until three such
    // passwords were tried. The limit of 200 ends the loop if they do not turn up, and the final
    // count then fails the test instead of letting it pass unchecked.
    for (int i = 0; i < 200 && checked < 3; ++i) {
        const auto [salt, pwd] = client_->saltAndPwd(id);
        if (pwd.find_first_of("+/") == std::string::npos)
            continue;
        ++checked;
        const Reply reply = client_->callbackPost(buttonBody(id, salt, pwd, "ELIGIBILITE"));
        QCOMPARE(DemoClient::value(reply.body, "Statut"), "OK");
    }
    QCOMPARE(checked, 3);
}

void TestDemoServer::version_data() {
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("version");

    QTest::newRow("current") << false << "1.1";
    QTest::newRow("update announced") << true << "1.2";
}

void TestDemoServer::version() {
    QFETCH(bool, update);
    QFETCH(QString, version);

    QTemporaryDir state;
    std::ostringstream log;
    const auto server = startServer(state.path(), iconDir_.path(), log, update);
    httplib::Client client("127.0.0.1", DemoClient::portOf(server->endpoints().versionUrl));
    const auto result = client.Get("/CheckDesktopVersion?");
    QVERIFY(result);
    const Answer answer(result->body);
    QCOMPARE(QString::fromStdString(ExtractValue(answer.lines, "LastVersion")), version);
    QVERIFY(ExtractValue(answer.lines, "URLMacOSX").starts_with("https://"));
    QVERIFY(ExtractValue(answer.lines, "URLWindows").starts_with("https://"));
    QVERIFY(ExtractValue(answer.lines, "URLLinux").starts_with("https://"));
}

void TestDemoServer::icons_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");

    QTest::newRow("served, query ignored") << "/icons/livraison_33x30.png?" << 200;
    // This stem belongs to the topic list, but initTestCase did not write its file, so a known
    // name alone is not enough.
    QTest::newRow("missing file") << "/icons/telephone_33x30.png?" << 404;
    // The %2F is sent undecoded. If the server resolved it as a path, it would look outside the
    // icon folder.
    QTest::newRow("path out of the folder") << "/icons/..%2Flivraison_33x30.png?" << 404;
    QTest::newRow("other size") << "/icons/livraison.png?" << 404;
}

void TestDemoServer::icons() {
    QFETCH(QString, target);
    QFETCH(int, status);

    const Reply reply = client_->callbackGet(target.toStdString());
    QCOMPARE(reply.status, status);
    // The strings are compared by length and content, so the zero bytes inside the icon count too.
    // A 404 must have an empty body.
    QCOMPARE(reply.body, status == 200 ? iconBytes : std::string());
}

void TestDemoServer::iconFolderCoversTheTree() {
    const QString folder = QString::fromStdString(kestal::demo::defaultIconFolder());
    if (!QFileInfo::exists(folder))
        QSKIP("the icon folder is not in this tree yet");
    // Groups are checked as well as topics, since both carry an icon in the list.
    for (const kestal::demo::Topic& topic : kestal::demo::demoTopics())
        QVERIFY2(
            QFileInfo::exists(folder + "/" + QString::fromStdString(topic.iconStem) + "_33x30.png"),
            topic.iconStem.c_str());
}

void TestDemoServer::badInputThenGoodRequest_data() {
    QTest::addColumn<bool>("account");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // -1: the connection may also just close

    // Two thousand opening braces in encoded form, 6005 bytes in all with the field name.
    const QByteArray deep = "maps=" + QByteArray("%7B").repeated(2000);
    QTest::newRow("account: no maps field") << true << QByteArray("mapz=%7B%7D") << 400;
    QTest::newRow("account: empty body") << true << QByteArray() << 400;
    QTest::newRow("account: maps not JSON") << true << QByteArray("maps=%3Chtml%3E") << 400;
    QTest::newRow("account: maps cut short")
        << true << QByteArray("maps=%7B%20%27header%27:%20%7B%20%27operation%27") << 400;
    QTest::newRow("account: bad percent escape") << true << QByteArray("maps=%7B%ZZ") << 400;
    QTest::newRow("account: deep nesting") << true << deep << 400;
    // Valid as a value but without a header to read, so it must be refused after parsing.
    QTest::newRow("account: not an object") << true << QByteArray("maps=42") << 400;
    // Decodes to {header:{operation:Nope}}, which the request parser accepts because bare words
    // are allowed. The refusal therefore concerns the operation.
    QTest::newRow("account: unknown operation")
        << true << QByteArray("maps=%7Bheader:%7Boperation:Nope%7D%7D") << 400;
    // One mebibyte of content. The server may answer 413 or close while the client is still
    // sending, in which case the client sees no answer.
    QTest::newRow("account: huge body") << true << "maps=" + QByteArray(1 << 20, 'x') << -1;
    QTest::newRow("call-back: not a form") << false << QByteArray("\x01\x02\xff garbage") << 400;
    // Mixes an empty value, empty pairs, a pair without a name and a name without an equals sign.
    QTest::newRow("call-back: empty fields") << false << QByteArray("Id=&&&=&Salt") << 400;
    QTest::newRow("call-back: bad escape in Pwd")
        << false << QByteArray("Id=1&Salt=a&Pwd=%G&Methode=DRING") << 400;
    QTest::newRow("call-back: huge body") << false << "Id=" + QByteArray(1 << 20, '1') << -1;
}

void TestDemoServer::badInputThenGoodRequest() {
    QFETCH(bool, account);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const Reply bad = account ? client_->accountPost(body.toStdString())
                              : client_->callbackPost(body.toStdString());
    if (status == -1)
        QVERIFY2(bad.status == -1 || bad.status == 413, std::to_string(bad.status).c_str());
    else
        QCOMPARE(bad.status, status);
    // Each service reports errors in its own format: JSON from the account service, Statut lines
    // from the call-back service.
    if (account && bad.status == 400)
        QCOMPARE(text(json::parse(bad.body).at("error").at("status")), text(json("400")));
    if (!account && bad.status == 400)
        QCOMPARE(DemoClient::value(bad.body, "Statut"), "KO");

    // Sends a valid request to the same service through the same client, to show that the bad one
    // did not stop it or leave it in a broken state.
    if (account)
        QCOMPARE(client_->accountPostText(loginText("client@exemple.fr", "orvane2014")).status,
                 200);
    else
        QCOMPARE(ExtractValue(client_->button(paddedUserId("1234"), "ELIGIBILITE").lines, "Statut"),
                 "OK");
}

void TestDemoServer::idleConnectionsAreClosed() {
    for (const std::string& url :
         {server_->endpoints().accountUrl, server_->endpoints().callbackUrl}) {
        QVERIFY2(serverClosesIdleConnection(DemoClient::portOf(url)), url.c_str());
    }
    // The server must drop only the idle connections and go on answering others.
    QCOMPARE(client_->callbackGet("/CheckDesktopVersion?").status, 200);
}

void TestDemoServer::stopRightAfterStart() {
    for (int i = 0; i < 3; ++i) {
        QTemporaryDir state;
        std::ostringstream log;
        // Destroys the server in the same statement that creates it, before a client has
        // connected. Repeating it gives a start-up and shutdown race more chances to show.
        startServer(state.path(), iconDir_.path(), log).reset();
    }
}

void TestDemoServer::logShowsOutcomesButNoSecrets() {
    const std::string password = "l'été+&50%\\";
    QCOMPARE(client_->accountPostText(loginText("cliente@exemple.fr", password)).status, 200);
    const std::string id = paddedUserId("1234");
    const auto [salt, pwd] = client_->saltAndPwd(id);
    client_->callbackPost(buttonBody(id, salt, pwd, "ELIGIBILITE"));
    // The line break reaches the server as an escape and is decoded there. If it were logged raw,
    // the address could start a forged log line.
    QCOMPARE(client_->accountPostText(loginText("forged\n@exemple.fr", "x")).status, 401);

    const std::string log = log_.str();
    QVERIFY(log.find("LoginEC cliente@exemple.fr -> 200") != std::string::npos);
    QVERIFY(log.find("POST /button ELIGIBILITE id=1234 -> OK") != std::string::npos);
    // Expects the line break shown as a question mark and the entry ending right after the status,
    // so the whole entry stays on one line.
    QVERIFY(log.find("LoginEC forged?@exemple.fr -> 401\n") != std::string::npos);
    QVERIFY(log.find(password) == std::string::npos);
    // Secrets are searched for both as typed and as they travel, since logging the raw request
    // would reveal only the encoded form.
    QVERIFY(log.find(EncodeUrl(password)) == std::string::npos);
    QVERIFY(log.find(pwd) == std::string::npos);
    QVERIFY(log.find(formPwd(pwd)) == std::string::npos);
    // This password was sent by many of the earlier login rows, so the search covers the traffic
    // of the whole run.
    QVERIFY(log.find("orvane2014") == std::string::npos);
    QVERIFY(log.find("maps=") == std::string::npos);
    QVERIFY(log.find("header") == std::string::npos);
    // The suffix goes through the same conversion as logged text, so that it would be found in the
    // form the log would show.
    QVERIFY(log.find(kestal::demo::printable(DemoKeySuffix)) == std::string::npos);
}

// Provides main without needing a display. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "test_demo_server.moc"
