#include "stand_in_tls.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <map>

namespace kestal::test {
namespace {

std::map<QString, QString> readEnvFile(const QString& path) {
    QFile file(path);
    std::map<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    return values;
}

int portOf(const QString& url) {
    return url.section(':', 2).section('/', 0, 0).toInt();
}

} // namespace
} // namespace kestal::test

using namespace kestal::test;

// The program as a script starts it: it announces itself through endpoints.env, serves,
// and ends cleanly on SIGTERM.
class TestDemoProcess : public QObject {
    Q_OBJECT

private slots:
    void servesUntilTerminated();
    void refusesBadOptions_data();
    void refusesBadOptions();
};

void TestDemoProcess::servesUntilTerminated() {
    QTemporaryDir state;
    const QString envFile = state.filePath("endpoints.env");
    QProcess process;
    process.start(KESTAL_DEMO_SERVICE_EXE,
                  {"--state-dir", state.path(), "--update", "--key-suffix", "AbCd1234"});
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(envFile); }, 30000));

    auto env = readEnvFile(envFile);
    QCOMPARE(env.size(), std::size_t(6));
    QVERIFY(env["KESTAL_ACCOUNT_URL"].startsWith("https://127.0.0.1:"));
    QVERIFY(env["KESTAL_ACCOUNT_URL"].endsWith("/webapp/wcs/stores/controller/json/api/request"));
    QVERIFY(env["KESTAL_CALLBACK_URL"].startsWith("http://127.0.0.1:"));
    QVERIFY(env["KESTAL_CALLBACK_URL"].endsWith("/button"));
    QCOMPARE(env["KESTAL_VERSION_URL"],
             QString(env["KESTAL_CALLBACK_URL"]).replace("/button", "/CheckDesktopVersion"));
    QCOMPARE(env["KESTAL_CA_FILE"], state.filePath("ca.pem"));
    QCOMPARE(env["KESTAL_DOWNLOAD_HOSTS"], QString("telechargement.orvane.example"));
    QVERIFY(QFile::exists(env["KESTAL_CA_FILE"]));
    QCOMPARE(env["KESTAL_KEY_SUFFIX"], "AbCd1234");

    httplib::SSLClient account(StandInTlsHost, portOf(env["KESTAL_ACCOUNT_URL"]));
    reachStandInAtLoopback(account);
    account.set_ca_cert_path(env["KESTAL_CA_FILE"].toStdString().c_str());
    account.enable_server_certificate_verification(true);
    QCOMPARE(account.Get("/webapp/wcs/stores/controller/json/api/request?maps=%7B%7D")->status,
             400);
    httplib::Client plain("127.0.0.1", portOf(env["KESTAL_VERSION_URL"]));
    const auto version = plain.Get("/CheckDesktopVersion?");
    QVERIFY(version);
    QVERIFY(version->body.starts_with("LastVersion:1.2\r\n"));
    // The stand-in checks the request password with the client's own code, network module
    // included: a wrong one is refused by the service, not failed by the stand-in (500).
    const auto salt = plain.Get("/button?");
    QVERIFY(salt && salt->body.starts_with("Salt:"));
    const std::string saltValue = salt->body.substr(5, salt->body.find_first_of("\r\n") - 5);
    const auto refused = plain.Post(
        "/button", "Id=1234&Salt=" + saltValue + "&Pwd=wrong&KestalDigital=1&Methode=ELIGIBILITE",
        "application/x-www-form-urlencoded");
    QVERIFY(refused);
    QCOMPARE(refused->status, 200);
    QVERIFY(refused->body.starts_with("Statut:KO\r\n"));

    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY(out.contains("client@exemple.fr"));
    QVERIFY(out.contains(env["KESTAL_CA_FILE"]));
    QVERIFY(out.contains("AbCd1234"));
    QVERIFY(out.contains("GET /CheckDesktopVersion -> LastVersion 1.2"));
    QVERIFY(out.contains("KO wrong password"));
}

void TestDemoProcess::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("missing value") << QStringList{"--state-dir"};
    QTest::newRow("port out of range") << QStringList{"--account-port", "70000"};
    QTest::newRow("port not a number") << QStringList{"--callback-port", "8o"};
    QTest::newRow("empty key suffix") << QStringList{"--key-suffix", ""};
}

void TestDemoProcess::refusesBadOptions() {
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(KESTAL_DEMO_SERVICE_EXE, arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("Usage:"));
}

QTEST_GUILESS_MAIN(TestDemoProcess)
#include "test_demo_process.moc"
