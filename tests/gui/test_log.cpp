// With the log on, a whole visit, through a proxy, writes one line per exchange, named by
// its service and operation, says why an icon was not kept, and holds nothing that a log
// must never hold: no password, token, salt, request password, key suffix or proxy
// password, no identifier, name or phone number of the customer.
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"
#include "support/fake_proxy.h"
#include "support/log_capture.h"

#include <QtTest>
#include <cstdio>

using namespace kestal::test;

namespace {

const QString Password = "Pa55-w0rd!";
const std::string CustomerId = "987654321";
const std::string Surname = "Zorglub";
const std::string Phone = "611223344";
const std::string ProxyPassword = "Pr0xy-P4ss";
const std::string Token = "T0k3n-5ecret";

std::string withProxy(const FakeProxy& proxy) {
    return "[Config]\nproxy=1\nproxyhost=127.0.0.1\nproxyport=" + std::to_string(proxy.port()) +
           "\nproxyuser=kestal\nproxypass=" + ProxyPassword + "\n";
}

// The lines that hold any of `secrets`.
QStringList linesHolding(const QStringList& lines, const std::vector<std::string>& secrets) {
    QStringList found;
    for (const QString& line : lines)
        for (const std::string& secret : secrets)
            if (!secret.empty() && line.contains(QString::fromStdString(secret)))
                found << line;
    return found;
}

// Each line up to its first comma: the exchange and its outcome, without time and size.
QStringList starts(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << line.section(',', 0, 0);
    return out;
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    void visit() {
        FakeServices services;
        FakeProxy proxy;
        services.config().writeConfig(QString::fromStdString(withProxy(proxy)));
        services.userId = std::string(16 - CustomerId.size(), ' ') + CustomerId;
        services.account = [](const RecordedRequest&) {
            return acceptedLogin(CustomerId, "Mme", Surname);
        };
        services.eligibilityAnswer = eligibleAnswer(
            {topicLine("FACT", services.callbackUrl("/icons/facture"), "Ma facture", 0),
             topicLine("CMD", services.callbackUrl("/icons/cassee"), "Ma commande", 0)},
            "+33" + Phone);
        services.icon = [](const RecordedRequest& request) {
            if (request.target.find("cassee") != std::string::npos)
                return Reply(200, "GIF89a, not a PNG", "image/png");
            return Reply(200, pngIcon(), "image/png");
        };
        LogCapture log;
        TForm1 form;
        form.show();
        submitLogin(form, "zorglub@exemple.fr", Password);
        QVERIFY(waitForWorkers());
        QCOMPARE(form.Competences.size(), 2);
        click(form.Competences[0].CaptionLabel);
        click(form.imgRappelezMoiButton);
        QVERIFY(waitForWorkers());

        QCOMPARE(starts(log.linesOf("kestal.transport")),
                 (QStringList{"version version check: HTTP 200", "account LoginEC: HTTP 200",
                              "call-back SALT: HTTP 200", "call-back ELIGIBILITE: HTTP 200",
                              "call-back icon: HTTP 200", "call-back icon: HTTP 200",
                              "call-back SALT: HTTP 200", "call-back DRING: HTTP 200"}));
        QVERIFY2(log.linesOf("kestal.callback")
                     .join('\n')
                     .contains("icon \"cassee_33x30.png\" not stored: \"not a whole PNG"),
                 qPrintable(log.lines().join('\n')));
        std::vector<std::string> secrets = {
            Password.toStdString(),
            CustomerId,
            Surname,
            Phone,
            ProxyPassword,
            QByteArray::fromStdString("kestal:" + ProxyPassword).toBase64().toStdString(),
            TestKeySuffix};
        for (const RecordedRequest& request : services.callbackRequests()) {
            secrets.push_back(formField(request.body, "Salt"));
            secrets.push_back(formField(request.body, "Pwd"));
        }
        QCOMPARE(linesHolding(log.lines(), secrets), QStringList{});
        // KESTAL_TEST_SHOW_LOG=1 shows the log of the visit, for a reader of the test.
        if (qEnvironmentVariableIsSet("KESTAL_TEST_SHOW_LOG"))
            std::printf("%s\n", qPrintable(log.lines().join('\n')));
    }

    void passwordReset() {
        FakeServices services;
        services.account = [](const RecordedRequest& request) {
            if (request.method == "GET")
                return jsonReply(R"({"token":{"value":")" + Token + R"("}})");
            return jsonReply(R"({"result":{"status":"200","message":"ok"}})");
        };
        LogCapture log;
        TForm1 form;
        form.show();
        form.Edit1->setText("zorglub@exemple.fr");
        click(form.MDPOubli);
        click(form.imgValiderForgetPasswordButton);
        QVERIFY(waitForWorkers());
        QCOMPARE(starts(log.linesOf("kestal.transport")),
                 (QStringList{"account GetToken: HTTP 200", "account ForgetPassword: HTTP 200"}));
        QCOMPARE(linesHolding(log.lines(), {Token}), QStringList{});
    }
};

QTEST_MAIN(TestLog)
#include "test_log.moc"
