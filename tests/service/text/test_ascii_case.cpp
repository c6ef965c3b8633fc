// Letter case in the ASCII range only, whatever the C library's locale.
#include "service/text/ascii_case.h"

#include <QtTest>

using namespace kestal;

namespace {

std::string bytes(const QByteArray& text) {
    return text.toStdString();
}

} // namespace

class TestAsciiCase : public QObject {
    Q_OBJECT

private slots:
    void lowered_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lowered");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("capitals") << QByteArray("HTTPS://WWW.Orvane.FR")
                                  << QByteArray("https://www.orvane.fr");
        QTest::newRow("the letters' edges") << QByteArray("@AZ[`az{") << QByteArray("@az[`az{");
        QTest::newRow("capital I stays a dotted i") << QByteArray("FILE") << QByteArray("file");
        QTest::newRow("bytes above ASCII stay as they are")
            << QByteArray("\xC9T\xC9 \xC3\x89t\xC3\xA9")
            << QByteArray("\xC9t\xC9 \xC3\x89t\xC3\xA9");
        QTest::newRow("NUL and control bytes")
            << QByteArray("A\0B\x1F", 4) << QByteArray("a\0b\x1F", 4);
    }
    void lowered() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lowered);
        QCOMPARE(QByteArray::fromStdString(asciiLowered(bytes(text))), lowered);
    }

    // What mkstemp puts in a name, and nothing else whatever the locale.
    void lettersAndDigits() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const bool expected =
                (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
            QCOMPARE(isAsciiLetterOrDigit(c), expected);
        }
    }

    void equalIgnoringCase_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("aStartsWithB");
        QTest::newRow("same") << QByteArray("null") << QByteArray("null") << true << true;
        QTest::newRow("other case") << QByteArray("NuLL") << QByteArray("null") << true << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true << true;
        QTest::newRow("empty prefix") << QByteArray("https") << QByteArray() << false << true;
        QTest::newRow("longer") << QByteArray("HTTPS://host") << QByteArray("https://") << false
                                << true;
        QTest::newRow("shorter") << QByteArray("https:/") << QByteArray("https://") << false
                                 << false;
        QTest::newRow("other letter")
            << QByteArray("httpx://") << QByteArray("https://") << false << false;
        QTest::newRow("not across the letters' edges")
            << QByteArray("[") << QByteArray("{") << false << false;
        QTest::newRow("accented capitals are not folded")
            << QByteArray("\xC9") << QByteArray("\xE9") << false << false;
    }
    void equalIgnoringCase() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QFETCH(bool, aStartsWithB);
        QCOMPARE(equalsIgnoringAsciiCase(bytes(a), bytes(b)), equal);
        QCOMPARE(equalsIgnoringAsciiCase(bytes(b), bytes(a)), equal);
        QCOMPARE(startsWithIgnoringAsciiCase(bytes(a), bytes(b)), aStartsWithB);
    }
};

QTEST_GUILESS_MAIN(TestAsciiCase)
#include "test_ascii_case.moc"
