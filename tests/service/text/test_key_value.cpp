#include "service/text/key_value.h"

#include <QtTest>

using namespace kestal;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(kestal::Lines)

class TestKeyValue : public QObject {
    Q_OBJECT

private slots:
    void splitLines_data();
    void splitLines();
    void bothReadersAgree_data();
    void bothReadersAgree();
};

void TestKeyValue::splitLines_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<Lines>("expected");
    QTest::newRow("empty") << std::string() << Lines{};
    QTest::newRow("CR LF, CR and LF") << std::string("a\r\nb\rc\nd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("final break adds nothing") << std::string("a\r\n") << Lines{"a"};
    QTest::newRow("empty lines kept") << std::string("\n\r\n") << Lines{"", ""};
    QTest::newRow("LF CR is two breaks") << std::string("a\n\rb") << Lines{"a", "", "b"};
}

void TestKeyValue::splitLines() {
    QFETCH(std::string, text);
    QFETCH(Lines, expected);
    QCOMPARE(kestal::splitLines(text), expected);
}

void TestKeyValue::bothReadersAgree_data() {
    QTest::addColumn<std::string>("answer");
    QTest::addColumn<std::string>("key");
    QTest::addColumn<std::string>("expected");
    auto row = [](const char* name, std::string answer, std::string key, std::string expected) {
        QTest::newRow(name) << answer << key << expected;
    };
    row("plain pair", "Statut:OK", "Statut", "OK");
    row("blanks around the value", "Statut: OK ", "Statut", "OK");
    row("tabs around the line and the value", "\tStatut:\tOK\t", "Statut", "OK");
    row("key is case-sensitive", "statut:OK", "Statut", "-1");
    row("byte-order mark on the first line", "\xEF\xBB\xBFStatut:OK\r\nMessage:Bonjour", "Statut",
        "OK");
    row("mark bytes vanish anywhere",
        "Msg:a\xEF\xBB\xBF"
        "b",
        "Msg", "ab");
    row("and inside other characters", "Q:\xC2\xAB\xC2\xBB", "Q", "\xC2\xAB\xC2");
    row("further colons stay in the value",
        "Message: Erreur: r\xC3\xA9"
        "essayez",
        "Message",
        "Erreur: r\xC3\xA9"
        "essayez");
    row("URL value", "Url:http://host:81/button?x", "Url", "http://host:81/button?x");
    row("blank before the colon", "Statut :OK", "Statut", ":OK");
    row("blanks on both sides of the colon", "Salt  :  abc", "Salt", ":  abc");
    row("nothing after the colon", "Salt:", "Salt", "-1");
    row("only a blank after the colon", "Salt: ", "Salt", "-1");
    row("two colons, nothing after", "Salt::", "Salt", "-1");
    row("empty piece between colons", "a::b", "a", ":b");
    row("last line wins", "Statut:KO\r\nStatut:OK", "Statut", "OK");
    row("missing key", "Statut:OK", "Salt", "-1");
    row("empty answer", "", "Statut", "-1");
    row("blank inside the key", "Mon Key: v", "Mon Key", "v");
    row("colon inside single quotes does not cut", "'a:b':c", "'a:b'", "c");
    row("colon inside double quotes does not cut", "\"k:1\":v", "\"k:1\"", "v");
    row("doubled quote does not close", "'it''s:x':y", "'it''s:x'", "y");
    row("other quote inside quotes", "'a\":b':c", "'a\":b'", "c");
    row("unclosed quote leaves one piece", "'abc:def", "'abc", "-1");
    row("line of colons only", "::", "", "-1");
    row("leading colon", ":x", "x", "-1");
    row("mark before a blank", "\xEF\xBB\xBF Key:v", "Key", ":v");
    row("CR-only breaks", "A:1\rB:2", "B", "2");
    row("topic list entry", "Salt:abc\nNom1:Commande\nIcone1:cmd.png\n", "Icone1", "cmd.png");
}

void TestKeyValue::bothReadersAgree() {
    QFETCH(std::string, answer);
    QFETCH(std::string, key);
    QFETCH(std::string, expected);
    const Lines lines = kestal::splitLines(answer);
    QCOMPARE(QByteArray::fromStdString(ExtractValue(lines, key)),
             QByteArray::fromStdString(expected));
    QCOMPARE(QByteArray::fromStdString(KeyValueIndex(answer).value(key)),
             QByteArray::fromStdString(expected));
}

QTEST_GUILESS_MAIN(TestKeyValue)
#include "test_key_value.moc"
