#include "certs/certificate_authority.h"
#include "file_mode.h"

#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <fstream>
#include <memory>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sstream>

using namespace kestal::certs;

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr parse(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
}

// Verifies `leaf` as a TLS server certificate against `authority` alone.
bool verifiesAgainst(const KeyAndCert& leaf, const KeyAndCert& authority) {
    X509Ptr ca = parse(authority.certPem);
    X509Ptr cert = parse(leaf.certPem);
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                  &X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        &X509_STORE_CTX_free);
    X509_STORE_add_cert(store.get(), ca.get());
    X509_STORE_CTX_init(ctx.get(), store.get(), cert.get(), nullptr);
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    return X509_verify_cert(ctx.get()) == 1;
}

std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

class TestCertificateAuthority : public QObject {
    Q_OBJECT

private slots:
    void authorityIsSelfSignedCa();
    void validityCoversYesterdayToNextMonth();
    void serverCertificateVerifiesForItsNames_data();
    void serverCertificateVerifiesForItsNames();
    void serverCertificateFailsAgainstAnotherAuthority();
    void writeFileSetsMode_data();
    void writeFileSetsMode();
};

void TestCertificateAuthority::authorityIsSelfSignedCa() {
    const KeyAndCert ca = makeAuthority("Test Authority");
    X509Ptr cert = parse(ca.certPem);
    QVERIFY(cert);
    QVERIFY(ca.keyPem.find("PRIVATE KEY") != std::string::npos);
    QVERIFY(X509_check_ca(cert.get()) >= 1);
    QCOMPARE(X509_check_issued(cert.get(), cert.get()), X509_V_OK);
    char cn[64] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_commonName, cn, sizeof cn);
    QCOMPARE(QString(cn), QString("Test Authority"));
}

void TestCertificateAuthority::validityCoversYesterdayToNextMonth() {
    const KeyAndCert ca = makeAuthority("Test Authority");
    const KeyAndCert leaf = makeServerCertificate(ca, {"localhost"}, {});
    for (const auto& pem : {ca.certPem, leaf.certPem}) {
        X509Ptr cert = parse(pem);
        std::time_t almostADayAgo = std::time(nullptr) - 23 * 3600;
        std::time_t in29Days = std::time(nullptr) + 29 * 24 * 3600;
        std::time_t in31Days = std::time(nullptr) + 31 * 24 * 3600;
        QVERIFY(X509_cmp_time(X509_get0_notBefore(cert.get()), &almostADayAgo) < 0);
        QVERIFY(X509_cmp_time(X509_get0_notAfter(cert.get()), &in29Days) > 0);
        QVERIFY(X509_cmp_time(X509_get0_notAfter(cert.get()), &in31Days) < 0);
    }
}

void TestCertificateAuthority::serverCertificateVerifiesForItsNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isAddress");
    QTest::addColumn<bool>("matches");
    QTest::newRow("dns name") << "localhost" << false << true;
    QTest::newRow("second dns name") << "kestal.test" << false << true;
    QTest::newRow("ip address") << "127.0.0.1" << true << true;
    QTest::newRow("other dns name") << "example.test" << false << false;
    QTest::newRow("other ip address") << "127.0.0.2" << true << false;
}

void TestCertificateAuthority::serverCertificateVerifiesForItsNames() {
    QFETCH(QString, name);
    QFETCH(bool, isAddress);
    QFETCH(bool, matches);
    const KeyAndCert ca = makeAuthority("Test Authority");
    const KeyAndCert leaf = makeServerCertificate(ca, {"localhost", "kestal.test"}, {"127.0.0.1"});
    QVERIFY(verifiesAgainst(leaf, ca));
    X509Ptr cert = parse(leaf.certPem);
    QCOMPARE(X509_check_ca(cert.get()), 0);
    const std::string n = name.toStdString();
    const int result = isAddress ? X509_check_ip_asc(cert.get(), n.c_str(), 0)
                                 : X509_check_host(cert.get(), n.c_str(), n.size(), 0, nullptr);
    QCOMPARE(result == 1, matches);
}

void TestCertificateAuthority::serverCertificateFailsAgainstAnotherAuthority() {
    const KeyAndCert ca = makeAuthority("Test Authority");
    const KeyAndCert other = makeAuthority("Test Authority");
    const KeyAndCert leaf = makeServerCertificate(ca, {"localhost"}, {});
    QVERIFY(verifiesAgainst(leaf, ca));
    QVERIFY(!verifiesAgainst(leaf, other));
}

void TestCertificateAuthority::writeFileSetsMode_data() {
    QTest::addColumn<bool>("privateFile");
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << true << 0600;
    QTest::newRow("public") << false << 0644;
}

void TestCertificateAuthority::writeFileSetsMode() {
    QFETCH(bool, privateFile);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("file.pem");
    // An existing file with the other mode and longer content is replaced entirely.
    writeFile(path.toStdString(), "old content, longer than the new", !privateFile);
    writeFile(path.toStdString(), "new", privateFile);
    QCOMPARE(readAll(path), std::string("new"));
    QCOMPARE(static_cast<int>(modeOf(path)), mode);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             writeFile(dir.filePath("missing/file.pem").toStdString(), "x", true));
}

QTEST_GUILESS_MAIN(TestCertificateAuthority)
#include "test_certificate_authority.moc"
