// The one host-name reader, port reader and authority splitter, with the rules each caller
// names: the download address's plain host name and the proxy's DNS name, a port of at most
// five digits and one with any number of leading zeros.
#include "service/transport/host_and_port.h"

#include <QtTest>

using namespace kestal;

namespace {

// The download address's rule and the proxy's, as their callers name them.
constexpr HostNameRules Plain{};
constexpr HostNameRules Dns{
    .upperCase = true, .underscore = true, .finalDot = true, .dnsLimits = true};

std::string_view view(const QByteArray& text) {
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

} // namespace

class TestHostAndPort : public QObject {
    Q_OBJECT

private slots:
    void hostNames_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("dns");
        auto row = [](const char* name, QByteArray host, bool plain, bool dns) {
            QTest::newRow(name) << host << plain << dns;
        };
        row("one label", "localhost", true, true);
        row("labels", "www.orvane.fr", true, true);
        row("digits and hyphens", "dl-2.orvane.fr", true, true);
        row("IPv4 address", "192.0.2.10", true, true);
        row("capitals", "WWW.Orvane.FR", false, true);
        row("underscore", "proxy_1.corp", false, true);
        row("final dot", "www.orvane.fr.", false, true);
        row("empty", "", false, false);
        row("a dot alone", ".", false, false);
        row("leading dot", ".orvane.fr", false, false);
        row("two dots", "www..orvane.fr", false, false);
        row("two final dots", "orvane.fr..", false, false);
        row("label starting with a hyphen", "-a.orvane.fr", true, false);
        row("label ending with a hyphen", "a-.orvane.fr", true, false);
        row("63-byte label", QByteArray(63, 'a') + ".fr", true, true);
        row("64-byte label", QByteArray(64, 'a') + ".fr", true, false);
        QByteArray longest;
        for (int i = 0; i < 63; ++i)
            longest += "abc.";
        longest += "a"; // 253 bytes
        row("253 bytes", longest, true, true);
        row("253 bytes and a final dot", longest + ".", false, true);
        row("254 bytes", longest + "b", true, false);
        row("blank", "www orvane.fr", false, false);
        row("colon", "host:80", false, false);
        row("percent", "a%2eb", false, false);
        row("brackets", "[::1]", false, false);
        row("at sign", "u@host", false, false);
        row("star", "*.orvane.fr", false, false);
        row("NUL", QByteArray("a\0b", 3), false, false);
        row("UTF-8 letter", "orvan\xC3\xA9.fr", false, false);
        row("Latin-1 letter", "orvan\xE9.fr", false, false);
    }
    void hostNames() {
        QFETCH(QByteArray, host);
        QFETCH(bool, plain);
        QFETCH(bool, dns);
        QCOMPARE(isHostName(view(host)), plain);
        QCOMPARE(isHostName(view(host), Plain), plain);
        QCOMPARE(isHostName(view(host), Dns), dns);
    }

    // Each rule alone widens the plain form by just what it names.
    void eachRuleAlone_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("capitals, upper case") << QByteArray("A.fr") << "upperCase" << true;
        QTest::newRow("capitals, underscore") << QByteArray("A.fr") << "underscore" << false;
        QTest::newRow("underscore, underscore") << QByteArray("a_b.fr") << "underscore" << true;
        QTest::newRow("underscore, final dot") << QByteArray("a_b.fr") << "finalDot" << false;
        QTest::newRow("final dot, final dot") << QByteArray("a.fr.") << "finalDot" << true;
        QTest::newRow("final dot, upper case") << QByteArray("a.fr.") << "upperCase" << false;
        QTest::newRow("hyphen first, DNS limits") << QByteArray("-a.fr") << "dnsLimits" << false;
        QTest::newRow("hyphen first, upper case") << QByteArray("-a.fr") << "upperCase" << true;
    }
    void eachRuleAlone() {
        QFETCH(QByteArray, host);
        QFETCH(QString, rule);
        QFETCH(bool, admitted);
        HostNameRules rules;
        rules.upperCase = rule == "upperCase";
        rules.underscore = rule == "underscore";
        rules.finalDot = rule == "finalDot";
        rules.dnsLimits = rule == "dnsLimits";
        QCOMPARE(isHostName(view(host), rules), admitted);
    }

    void ports_data() {
        QTest::addColumn<QByteArray>("digits");
        QTest::addColumn<int>("atMostFive"); // 0: refused
        QTest::addColumn<int>("any");
        auto row = [](const char* name, QByteArray digits, int atMostFive, int any) {
            QTest::newRow(name) << digits << atMostFive << any;
        };
        row("80", "80", 80, 80);
        row("lowest", "1", 1, 1);
        row("highest", "65535", 65535, 65535);
        row("zero", "0", 0, 0);
        row("past the highest", "65536", 0, 0);
        row("five digits past the highest", "99999", 0, 0);
        row("leading zeros within five digits", "00080", 80, 80);
        row("leading zeros past five digits", "000000080", 0, 80);
        row("six digits", "100000", 0, 0);
        row("too many digits for any integer", "99999999999999999999999", 0, 0);
        row("zeros only", "0000000", 0, 0);
        row("empty", "", 0, 0);
        row("sign", "+80", 0, 0);
        row("minus", "-80", 0, 0);
        row("blank before", " 80", 0, 0);
        row("blank after", "80 ", 0, 0);
        row("letter", "8a", 0, 0);
        row("hexadecimal", "0x50", 0, 0);
        row("exponent", "8e1", 0, 0);
        row("NUL after", QByteArray("80\0", 3), 0, 0);
        row("Arabic-Indic digits", "\xD9\xA8\xD9\xA0", 0, 0);
    }
    void ports() {
        QFETCH(QByteArray, digits);
        QFETCH(int, atMostFive);
        QFETCH(int, any);
        QCOMPARE(readPort(view(digits)).value_or(0), atMostFive);
        QCOMPARE(readPort(view(digits), PortDigits::AtMostFive).value_or(0), atMostFive);
        QCOMPARE(readPort(view(digits), PortDigits::Any).value_or(0), any);
    }

    void authorities_data() {
        QTest::addColumn<QByteArray>("authority");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("hasPort");
        QTest::addColumn<QByteArray>("port");
        auto row = [](const char* name, QByteArray authority, bool split, QByteArray host,
                      bool hasPort, QByteArray port) {
            QTest::newRow(name) << authority << split << host << hasPort << port;
        };
        row("host", "www.orvane.fr", true, "www.orvane.fr", false, "");
        row("host and port", "www.orvane.fr:8443", true, "www.orvane.fr", true, "8443");
        row("empty port", "www.orvane.fr:", true, "www.orvane.fr", true, "");
        row("empty", "", true, "", false, "");
        row("port only", ":80", true, "", true, "80");
        row("the last colon cuts", "a:b:80", true, "a:b", true, "80");
        row("IPv6 address", "[::1]", true, "[::1]", false, "");
        row("IPv6 address and port", "[::1]:8080", true, "[::1]", true, "8080");
        row("IPv6 address, empty port", "[::1]:", true, "[::1]", true, "");
        row("empty brackets", "[]:80", true, "[]", true, "80");
        row("unclosed bracket", "[::1", false, "", false, "");
        row("text after the bracket", "[::1]x", false, "", false, "");
        row("text after the bracket, then a port", "[::1]x:80", false, "", false, "");
        row("a bracket later on", "a[b]:80", true, "a[b]", true, "80");
    }
    void authorities() {
        QFETCH(QByteArray, authority);
        QFETCH(bool, split);
        QFETCH(QByteArray, host);
        QFETCH(bool, hasPort);
        QFETCH(QByteArray, port);
        const std::optional<HostAndPort> parts = splitHostAndPort(view(authority));
        QCOMPARE(parts.has_value(), split);
        if (!parts)
            return;
        QCOMPARE(parts->host, view(host));
        QCOMPARE(parts->port.has_value(), hasPort);
        if (parts->port)
            QCOMPARE(*parts->port, view(port));
    }
};

QTEST_GUILESS_MAIN(TestHostAndPort)
#include "test_host_and_port.moc"
