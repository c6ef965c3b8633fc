// Reading the account service's answers: whether they hold a value, and members as text.
#include "service/account/account_answers.h"
#include "service/unreadable_answer.h"

#include <QtTest>

using namespace kestal;

namespace {

// The text of root[member][field], or "unreadable" when reading it throws.
QByteArray readMember(const QByteArray& json, const char* member, const char* field) {
    // Parsing and reading share one try block, so a text that does not parse and a member that
    // cannot be read give the same "unreadable". Another type of exception is not caught here and
    // fails the test.
    try {
        return QByteArray::fromStdString(
            AccountAnswer::parse(json.toStdString()).text(member, field));
    } catch (const UnreadableAnswer&) {
        return "unreadable";
    }
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// QFETCH finds a column by its name, so the variable's name and type must match the addColumn
// call.
class TestAccountAnswers : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void notJson_data();
    void notJson();
    void members_data();
    void members();
    void hasMember_data();
    void hasMember();
};

// Blank texts and null must parse without throwing and merely report that there is no value. That
// separates them from the broken texts in notJson_data, where parse throws.
void TestAccountAnswers::kinds_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blanks") << QByteArray(" \t\r\n") << false;
    // EF BB BF is the byte-order mark in UTF-8. With nothing behind it, the text counts as blank.
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << false;
    QTest::newRow("mark and blanks") << QByteArray("\xEF\xBB\xBF \n") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("null among blanks") << QByteArray("\r\n null \n") << false;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("object after a mark") << QByteArray("\xEF\xBB\xBF{\"user\":{}}") << true;
    // Zero is still a value: the kind says whether something is there, not whether it is true or
    // an object.
    QTest::newRow("a bare number") << QByteArray("0") << true;
}

// Only Value against the rest is compared, so a mix-up among kinds other than Value would go
// unnoticed here.
void TestAccountAnswers::kinds() {
    QFETCH(QByteArray, text);
    QFETCH(bool, value);
    const auto kind = AccountAnswer::parse(text.toStdString()).kind();
    QCOMPARE(kind == AccountAnswer::Kind::Value, value);
}

void TestAccountAnswers::notJson_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("HTML error page") << QByteArray("<html><body>502</body></html>");
    QTest::newRow("cut off") << QByteArray("{\"user\":{\"id\":1");
    QTest::newRow("single quotes") << QByteArray("{'user':1}");
    // A complete object comes first, so the row passes only if parse insists on using up the whole
    // text instead of stopping at the closing brace.
    QTest::newRow("trailing garbage") << QByteArray("{} x");
    // The mark is accepted in front of the text, as in "object after a mark", but not behind it.
    QTest::newRow("mark in the middle") << QByteArray("{}\xEF\xBB\xBF");
}

void TestAccountAnswers::notJson() {
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(UnreadableAnswer, AccountAnswer::parse(text.toStdString()));
}

// Expected texts are what text() returns. The word "unreadable" stands for a thrown
// UnreadableAnswer, through readMember.
void TestAccountAnswers::members_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("expected");
    auto row = [](const char* name, const char* json, const char* member, const char* field,
                  const char* expected) {
        QTest::newRow(name) << QByteArray(json) << QByteArray(member) << QByteArray(field)
                            << QByteArray(expected);
    };
    // A hex escape swallows every hex digit that follows it. The letters l and n end \x89 and \xA9
    // here; a name with a letter from a to f in that place would need the literal to be split.
    const char* user =
        "{\"user\":{\"id\":1234,\"civilite\":\"M\",\"nom\":\"\xC3\x89l\xC3\xA9na\"}}";
    row("integer number as decimal text", user, "user", "id", "1234");
    row("text", user, "user", "civilite", "M");
    row("UTF-8 text unchanged", user, "user", "nom", "\xC3\x89l\xC3\xA9na");
    row("status number", "{\"error\":{\"status\":400}}", "error", "status", "400");
    row("status text", "{\"error\":{\"status\":\"400\"}}", "error", "status", "400");
    row("negative number", "{\"error\":{\"status\":-1}}", "error", "status", "-1");
    // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one.
    row("largest 64-bit number", "{\"user\":{\"id\":18446744073709551615}}", "user", "id",
        "18446744073709551615");
    // These 30 digits fit no 64-bit integer, and a double keeps only about 17 significant digits,
    // so the text must come from the digits as written.
    row("whole number beyond 64 bits keeps its digits",
        "{\"user\":{\"id\":123456789012345678901234567890}}", "user", "id",
        "123456789012345678901234567890");
    // One below -2^63, the smallest signed 64-bit number.
    row("negative whole number beyond 64 bits", "{\"error\":{\"status\":-9223372036854775809}}",
        "error", "status", "-9223372036854775809");
    // Empty text is a readable result and must not be confused with a missing field, which throws.
    row("empty text", "{\"token\":{\"value\":\"\"}}", "token", "value", "");
    row("names are case-sensitive", "{\"User\":{\"id\":1}}", "user", "id", "unreadable");
    row("member missing", "{\"error\":{\"status\":401}}", "user", "id", "unreadable");
    row("field missing", "{\"error\":{\"status\":401}}", "error", "message", "unreadable");
    row("member not an object", "{\"user\":\"1234\"}", "user", "id", "unreadable");
    row("member null", "{\"user\":null}", "user", "id", "unreadable");
    row("field true", "{\"user\":{\"id\":true}}", "user", "id", "unreadable");
    row("field null", "{\"user\":{\"id\":null}}", "user", "id", "unreadable");
    row("field object", "{\"user\":{\"id\":{}}}", "user", "id", "unreadable");
    row("field array", "{\"user\":{\"id\":[1]}}", "user", "id", "unreadable");
    // The object sits inside an array. Members are looked up in the root only, so it is not found.
    row("root not an object", "[{\"user\":{\"id\":1}}]", "user", "id", "unreadable");
}

void TestAccountAnswers::members() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, expected);
    QCOMPARE(readMember(json, member.constData(), field.constData()), expected);
}

// Only the presence of a name at the root counts, whatever its value is.
void TestAccountAnswers::hasMember_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("has");
    QTest::newRow("object member") << QByteArray("{\"error\":{}}") << true;
    // has() says yes to a null member although text() throws for one, so a true result does not
    // promise that a field can be read.
    QTest::newRow("null member still present") << QByteArray("{\"error\":null}") << true;
    QTest::newRow("other case") << QByteArray("{\"Error\":{}}") << false;
    QTest::newRow("nested only") << QByteArray("{\"user\":{\"error\":{}}}") << false;
    QTest::newRow("root an array") << QByteArray("[\"error\"]") << false;
    // An answer without a value can still be asked: the result is false, not an exception.
    QTest::newRow("no value") << QByteArray("null") << false;
}

void TestAccountAnswers::hasMember() {
    QFETCH(QByteArray, json);
    QFETCH(bool, has);
    QCOMPARE(AccountAnswer::parse(json.toStdString()).has("error"), has);
}

// The macro writes a main() without a GUI application, so no display is needed. The .moc include
// belongs here because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountAnswers)
#include "test_account_answers.moc"
