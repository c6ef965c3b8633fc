// What the version service's answer asks of the window: whether to offer the download and
// which address goes to the browser.
#include "service/update/update_decision.h"

#include <QtTest>

using namespace kestal;

// The rows of decisions_data() each give one answer of the service; decisions() runs once per row,
// with the running version and the host list fixed.
class TestUpdateDecision : public QObject {
    Q_OBJECT

private slots:
    void decisions_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("osName");
        QTest::addColumn<bool>("offer");
        QTest::addColumn<QString>("downloadUrl");
        // Each platform has a different address, so a row that reads the wrong key fails on the
        // address and not only on the offer.
        const QByteArray urls = "URLMacOSX:https://dl.example/mac\r\n"
                                "URLWindows:https://dl.example/win?v=1.2\r\n"
                                "URLLinux:https://dl.example/linux\r\n";
        // An offer of false goes with an empty url, since decisions() checks the address in both
        // cases.
        auto row = [](const char* name, QByteArray answer, QString os, bool offer, QString url) {
            QTest::newRow(name) << answer << os << offer << url;
        };
        row("same version", "LastVersion:1.1\r\n" + urls, "Linux", false, "");
        row("same, with blanks and tabs", "LastVersion: \t1.1  \r\n" + urls, "Linux", false, "");
        row("no version line", "<html>500</html>", "Linux", false, "");
        row("empty answer", "", "Linux", false, "");
        // Usable addresses follow, so the version alone must stop the offer.
        row("version -1", "LastVersion:-1\r\n" + urls, "Linux", false, "");
        row("newer", "LastVersion:1.2\r\n" + urls, "Linux", true, "https://dl.example/linux");
        // Versions are tested for being different, not for being higher: 1.0 is offered to a
        // program at 1.1.
        row("older is offered too", "LastVersion:1.0\r\n" + urls, "Linux", true,
            "https://dl.example/linux");
        // The comparison is on the text: 1.1.0 is not 1.1, although the numbers mean the same.
        row("same version written otherwise", "LastVersion:1.1.0\r\n" + urls, "Linux", true,
            "https://dl.example/linux");
        // The second line wins, so the announced version is 1.1, the running one, and nothing is
        // offered.
        row("the last line counts", "LastVersion:1.2\r\nLastVersion:1.1\r\n" + urls, "Linux", false,
            "");
        row("macOS reads its own key", "LastVersion:1.2\r\n" + urls, "MacOSX", true,
            "https://dl.example/mac");
        row("Windows reads its own key", "LastVersion:1.2\r\n" + urls, "Windows", true,
            "https://dl.example/win?v=1.2");
        // A build for another platform is never sent to the Windows or macOS program.
        row("Linux without its own key",
            "LastVersion:1.2\r\nURLMacOSX:https://dl.example/mac\r\n"
            "URLWindows:https://dl.example/win\r\n",
            "Linux", false, "");
        // An announcement that could only lead nowhere, or somewhere the vendor never sent
        // anyone, is no announcement.
        row("no address", "LastVersion:1.2\r\n", "Linux", false, "");
        // A value of -1 counts as no address, as it counts as no version above.
        row("address -1", "LastVersion:1.2\r\nURLLinux:-1\r\n", "Linux", false, "");
        row("only the other platform's address",
            "LastVersion:1.2\r\nURLMacOSX:https://dl.example/m\r\n", "Linux", false, "");
        row("local file", "LastVersion:1.2\r\nURLWindows:file:///etc/passwd\r\n", "Windows", false,
            "");
        row("plain http", "LastVersion:1.2\r\nURLLinux:http://dl.example/k.deb\r\n", "Linux", false,
            "");
        row("foreign host", "LastVersion:1.2\r\nURLWindows:https://evil.example/k.exe\r\n",
            "Windows", false, "");
        // The allowed name is only the user name here; the browser would go to evil.example.
        row("user information", "LastVersion:1.2\r\nURLLinux:https://dl.example@evil.example/\r\n",
            "Linux", false, "");
    }

    void decisions() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, osName);
        QFETCH(bool, offer);
        QFETCH(QString, downloadUrl);
        // 1.1 plays the running version and dl.example is the sole host a download may come from.
        const UpdateDecision decision =
            decideUpdate(answer.toStdString(), "1.1", osName.toStdString(), {"dl.example"});
        QCOMPARE(decision.offer, offer);
        QCOMPARE(QString::fromStdString(decision.downloadUrl), downloadUrl);
        // A version other than ours that is not offered always says why.
        const bool announcedOther =
            !offer && decision.announced != "-1" &&
            QByteArray::fromStdString(decision.announced).trimmed() != "1.1";
        // With 1.2 announced and no address, a refusal must be given. With " \t1.1  " announced,
        // trimming leaves 1.1, our own version, and the refusal must stay null, as it must for an
        // offer.
        QCOMPARE(decision.refusal != nullptr, announcedOther);
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestUpdateDecision)
#include "test_update_decision.moc"
