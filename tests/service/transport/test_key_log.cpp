// SSLKEYLOGFILE, which makes libcurl write the secrets of every TLS exchange to the file it
// names, is gone from the environment before the first exchange: a login against a TLS
// server writes no key log, and a program started afterwards (a web browser) does not see it.
#include "service/transport/http_transport.h"
#include "service/transport/network_loader.h"
#include "support/fake_http_server.h"
#include "support/test_authority.h"

#include <QtTest>

using namespace kestal;
using namespace kestal::test;

class TestKeyLog : public QObject {
    Q_OBJECT
private slots:
    // Set before the network module is loaded, as the customer's environment would have it.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        qputenv("SSLKEYLOGFILE", QFile::encodeName(keyLog()));
    }

    void noKeyLogOfAnExchange() {
        TestAuthority authority;
        FakeHttpServer server(authority.serverCert());
        server.setHandler([](const RecordedRequest&) { return Reply{200, "{}"}; });
        TransportOptions options;
        options.caFile = authority.caFile();
        std::string response;
        std::int32_t start = 0;
        QVERIFY(ProxyHttpPostURL(options, server.url("/webapp"), "maps=x", response, start));
        QCOMPARE(response, std::string("{}"));
        QVERIFY(!qEnvironmentVariableIsSet("SSLKEYLOGFILE"));
        QVERIFY2(!QFile::exists(keyLog()), "the TLS secrets were written to the key log");
    }

private:
    QString keyLog() const { return folder_.filePath("keys.log"); }
    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(TestKeyLog)
#include "test_key_log.moc"
