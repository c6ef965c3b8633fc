// The text type that holds the password: its bytes never sit in the string object's own
// small buffer (no allocator sees that one, so nothing would wipe it), copies and moves
// keep that, and clearing wipes the bytes at once.
#include "service/text/secret_text.h"

#include <QtTest>

using namespace kestal;

namespace {

bool insideObject(const SecretText& text) {
    const auto* begin = reinterpret_cast<const char*>(&text);
    return text.data() >= begin && text.data() < begin + sizeof text;
}

} // namespace

class TestSecretText : public QObject {
    Q_OBJECT

private slots:
    void bytesLiveOnTheHeap_data() {
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("short password") << QByteArray("s3cret");
        QTest::newRow("long password") << QByteArray(300, 'p');
    }
    void bytesLiveOnTheHeap() {
        QFETCH(QByteArray, secret);
        const std::string_view bytes(secret.constData(), std::size_t(secret.size()));
        SecretText text(bytes);
        QVERIFY(!insideObject(text));
        const SecretText copy = text;
        QVERIFY(!insideObject(copy));
        QVERIFY(copy == bytes);
        SecretText moved = std::move(text);
        QVERIFY(!insideObject(moved));
        QVERIFY(moved == bytes);
        // A text moved from takes bytes again on the heap too.
        text.append("ab"); // NOLINT(bugprone-use-after-move): reuse is what is tested
        QVERIFY(!insideObject(text));
        QVERIFY(text == "ab");
    }

    void clearWipesAtOnce() {
        SecretText text("motdepasse");
        const char* bytes = text.data();
        text.clear();
        QVERIFY(text.empty());
        QCOMPARE(text.data(), bytes); // the buffer is kept for reuse...
        for (std::size_t i = 0; i < 10; ++i)
            QCOMPARE(bytes[i], '\0'); // ...and its bytes are zero
    }

    void growsWithoutLosingBytes() {
        SecretText text;
        std::string expected;
        for (int i = 0; i < 500; ++i) {
            text.push_back(char('a' + i % 26));
            expected.push_back(char('a' + i % 26));
        }
        text += "!";
        QVERIFY(text == expected + "!");
    }
};

QTEST_GUILESS_MAIN(TestSecretText)
#include "test_secret_text.moc"
