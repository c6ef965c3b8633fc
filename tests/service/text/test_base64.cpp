#include "service/text/base64.h"

#include <QtTest>

using namespace kestal;

// The encoder against Qt's, over every length of the last group and every byte value.
class TestBase64 : public QObject {
    Q_OBJECT

private slots:
    void matchesQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte, two padding") << QByteArray("a");
        QTest::newRow("two bytes, one padding") << QByteArray("ab");
        QTest::newRow("whole groups") << QByteArray("abcdef");
        QTest::newRow("proxy login") << QByteArray("jdupont:s3cr\xC3\xA8t");
        QTest::newRow("high and zero bytes") << QByteArray::fromHex("00ff80fefd7f0001");
        QByteArray every;
        for (int b = 0; b < 256; ++b)
            every.append(static_cast<char>(b));
        QTest::newRow("every byte value") << every;
    }
    void matchesQt() {
        QFETCH(QByteArray, bytes);
        const std::string encoded =
            base64(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        QCOMPARE(QByteArray::fromStdString(encoded), bytes.toBase64());
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "test_base64.moc"
