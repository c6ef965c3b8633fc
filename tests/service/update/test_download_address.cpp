// The update's download address leads only to the vendor's own hosts: an absolute https URL
// without user information, of a plain form that every URL parser reads alike.
#include "service/update/download_address.h"

#include <QtTest>

using namespace kestal;

namespace {

// Turns a test's comma-separated list into the entries usableDownloadAddress() takes, through the
// real parseHostList(), so the address rows depend on that parser too.
std::vector<std::string> hosts(const QString& list) {
    return parseHostList(list.toStdString());
}

// Keeps order and duplicates, so a comparison on the result also checks the order of the entries.
// As a QStringList, a mismatch is reported with the index and the two values that differ.
QStringList listed(const std::vector<std::string>& hosts) {
    QStringList out;
    for (const std::string& host : hosts)
        out << QString::fromStdString(host);
    return out;
}

} // namespace

// QtTest runs each private slot as a test; one that has a partner ending in _data runs once for
// each row the partner adds. The two are tied by name alone, so rename them together.
class TestDownloadAddress : public QObject {
    Q_OBJECT

private slots:
    void addresses_data() {
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        // The bare domain orvane.fr is in neither entry: the first names one host, the second
        // stands for names below the domain.
        const QString vendor = "www.orvane.fr, *.orvane.fr";
        // The values must be streamed in the order of the columns above. QtTest checks only their
        // types, so swapping list and address, both QString, would go unnoticed until the results
        // differ.
        auto row = [&](const char* name, QString list, QString address, bool usable) {
            QTest::newRow(name) << list << address << usable;
        };
        row("listed host", vendor, "https://www.orvane.fr/kestal/setup.exe", true);
        // Two labels stand before the domain here, so the star covers more than one level. The
        // query and the fragment must come back unchanged, as addresses() compares the whole text.
        row("subdomain", vendor, "https://dl.eu.orvane.fr/k?v=1.2#notes", true);
        // Matching ignores case, but the address is returned as it was written, not in lower case.
        row("scheme and host in capitals", vendor, "HTTPS://WWW.Orvane.FR/k", true);
        row("port", vendor, "https://www.orvane.fr:8443/k", true);
        row("no path", vendor, "https://www.orvane.fr", true);
        row("the domain itself is not a subdomain", "*.orvane.fr", "https://orvane.fr/k", false);
        row("foreign host", vendor, "https://evil.example/k", false);
        // The host ends with "orvane.fr" but not with ".orvane.fr": the dot belongs to what a star
        // entry compares.
        row("host ending like the domain", vendor, "https://evilorvane.fr/k", false);
        row("listed host as a subdomain of a foreign one", vendor,
            "https://www.orvane.fr.evil.example/k", false);
        row("plain http", vendor, "http://www.orvane.fr/k", false);
        // What stands before the @ is a user name; the host is evil.example.
        row("user information", vendor, "https://www.orvane.fr@evil.example/k", false);
        // The host is a listed one here, so the user information alone is the reason to refuse.
        row("user and password", vendor, "https://u:p@www.orvane.fr/k", false);
        row("backslash", vendor, "https://evil.example\\@www.orvane.fr/k", false);
        row("blank", vendor, "https://www.orvane.fr/k setup", false);
        // Browsers drop tabs and line breaks from a URL, so they would read the listed host here
        // while a stricter parser would not.
        row("tab inside the host", vendor, "https://www.orv\tane.fr/k", false);
        row("line break", vendor, "https://www.orvane.fr/k\nX", false);
        row("no slashes", vendor, "https:www.orvane.fr/k", false);
        row("one slash", vendor, "https:/www.orvane.fr/k", false);
        row("three slashes", vendor, "https:///www.orvane.fr/k", false);
        row("address literal", "127.0.0.1", "https://[::1]/k", false);
        row("percent in the host", vendor, "https://www%2eorvane.fr/k", false);
        row("trailing dot", vendor, "https://www.orvane.fr./k", false);
        row("empty port", vendor, "https://www.orvane.fr:/k", false);
        // One more than 65535, the highest port number.
        row("port out of range", vendor, "https://www.orvane.fr:65536/k", false);
        row("non-ASCII host", vendor, "https://www.orvané.fr/k", false);
        row("javascript", vendor, "javascript:alert(1)//www.orvane.fr", false);
        row("empty list", "", "https://www.orvane.fr/k", false);
        row("a lone star admits nothing", "*", "https://www.orvane.fr/k", false);
        row("empty", vendor, "", false);
    }

    void addresses() {
        QFETCH(QString, hosts);
        QFETCH(QString, address);
        QFETCH(bool, usable);
        const char* why = nullptr;
        // The leading :: is needed: the local variable hosts that QFETCH declares hides the
        // function of the same name.
        const auto result = usableDownloadAddress(address.toStdString(), ::hosts(hosts), &why);
        QCOMPARE(result.has_value(), usable);
        // A refused address has no result to read. The check above has already ended the test if a
        // usable one came back empty, so the dereference is valid.
        if (usable)
            QCOMPARE(QString::fromStdString(*result), address);
        // The reason pointer stays null for a usable address and is set for a refused one.
        QCOMPARE(why == nullptr, usable);
    }

    void hostLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("one") << "dl.orvane.fr" << QStringList{"dl.orvane.fr"};
        // The commas cut this into four pieces; two are empty once trimmed and are dropped, and
        // the order of the others is kept.
        QTest::newRow("blanks, capitals, empty entries")
            << " Dl.Orvane.FR ,, *.Orvane.fr , " << QStringList{"dl.orvane.fr", "*.orvane.fr"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void hostLists() {
        QFETCH(QString, list);
        QFETCH(QStringList, hosts);
        QCOMPARE(listed(parseHostList(list.toStdString())), hosts);
    }

    // A build that names no download host admits the registrable domain of its production
    // account host, as the public suffix list has it, and the subdomains of that domain.
    void defaultHosts_data() {
        QTest::addColumn<QString>("accountHost");
        QTest::addColumn<QString>("hosts");
        QTest::newRow("a plain .fr") << "www.orvane.fr"
                                     << "orvane.fr,*.orvane.fr";
        QTest::newRow("deeper in a plain .fr") << "api.eu.orvane.fr"
                                               << "orvane.fr,*.orvane.fr";
        QTest::newRow("the domain itself") << "orvane.fr"
                                           << "orvane.fr,*.orvane.fr";
        // The suffix co.uk has two labels, so the domain needs three. Taking the last two labels
        // of the host would admit all of co.uk.
        QTest::newRow("co.uk") << "www.orvane.co.uk"
                               << "orvane.co.uk,*.orvane.co.uk";
        QTest::newRow("the domain itself, in co.uk") << "orvane.co.uk"
                                                     << "orvane.co.uk,*.orvane.co.uk";
        QTest::newRow("com.au") << "www.orvane.com.au"
                                << "orvane.com.au,*.orvane.com.au";
        QTest::newRow("the domain itself, in com.au") << "orvane.com.au"
                                                      << "orvane.com.au,*.orvane.com.au";
        QTest::newRow("a suffix of the list's private part")
            << "www.orvane.github.io"
            << "orvane.github.io,*.orvane.github.io";
        QTest::newRow("capitals") << "WWW.Orvane.CO.UK"
                                  << "orvane.co.uk,*.orvane.co.uk";
        // No registrable domain exists here, so the host stands alone, without a star entry that
        // would admit every name under the suffix.
        QTest::newRow("a public suffix itself") << "co.uk"
                                                << "co.uk";
        QTest::newRow("one label") << "intranet"
                                   << "intranet";
        // Split like a name, this would give the domain 2.10; an address is kept whole.
        QTest::newRow("an address") << "192.0.2.10"
                                    << "192.0.2.10";
        QTest::newRow("none") << ""
                              << "";
    }
    void defaultHosts() {
        QFETCH(QString, accountHost);
        QFETCH(QString, hosts);
        // Compared as text: the domain comes first, then its star entry, with a comma and no blank
        // between.
        QCOMPARE(QString::fromStdString(defaultDownloadHosts(accountHost.toStdString())), hosts);
    }

    // The environment replaces the build setting, as it does for the service URLs.
    void environmentReplacesTheBuild() {
        // The blank after the comma is missing from the expected entries, so the variable is
        // parsed like a host list.
        qputenv("KESTAL_DOWNLOAD_HOSTS", "dl.example, *.test.example");
        QCOMPARE(listed(downloadHosts()), (QStringList{"dl.example", "*.test.example"}));
        qunsetenv("KESTAL_DOWNLOAD_HOSTS");
    }
};

QTEST_GUILESS_MAIN(TestDownloadAddress)
#include "test_download_address.moc"
