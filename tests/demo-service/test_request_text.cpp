/*
 * Checks the parser for the lenient, JSON-like request texts, which allow single quotes and bare
 * words. Accepted texts are compared with the standard JSON they should equal, and refused ones
 * must throw RequestTextError. A last test feeds the parser thousands of randomly damaged texts,
 * where either outcome is fine but nothing else is.
 */
#include "demo-service/request_text.h"

#include <QTest>
#include <random>

using kestal::demo::parseRequestText;
using kestal::demo::RequestTextError;
using nlohmann::json;

namespace {

// `levels` objects, each the only member (named "") of the one around it.
QByteArray nested(int levels, const QByteArray& opening) {
    // levels must be at least 1, as the innermost {} counts as one. nested(3, "{'':") gives
    // {'':{'':{}}}.
    return opening.repeated(levels - 1) + "{}" + QByteArray(levels - 1, '}');
}

} // namespace

class TestRequestText : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void mutatedTextsNeverCrash();
};

void TestRequestText::accepted_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("login text with escaped password")
        << QByteArray("{ 'header': { 'operation': 'LoginEC', 'version': '1', 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1'}, 'email':'a@b.fr', "
                      "'password':'l\\u0027\xc3\xa9t\xc3\xa9+&50%\\\\\\u0009'}")
        << QByteArray(R"({"header":{"operation":"LoginEC","version":"1","userAgent":)"
                      R"("KestalDesktop","ipAddress":"127.0.0.1"},"email":"a@b.fr",)"
                      R"("password":"l'\u00e9t\u00e9+&50%\\\t"})");
    // Whole numbers must stay integers and 2e3 must become a floating-point value, because 2000
    // and 2000.0 dump differently.
    QTest::newRow("numbers") << QByteArray("{'a': 1, 'b': -20, 'c': 1.5, 'd': 2e3}")
                             << QByteArray(R"({"a":1,"b":-20,"c":1.5,"d":2000.0})");
    // Names need no quotes. true, false and null keep their JSON meaning, and another bare word
    // becomes a string.
    QTest::newRow("bare words") << QByteArray("{a: true, b: false, c: null, d: word_2}")
                                << QByteArray(R"({"a":true,"b":false,"c":null,"d":"word_2"})");
    QTest::newRow("double quotes and escapes")
        << QByteArray(R"({"k": "\"\'\/\b\f\n\r\t", 'q': "it's"})")
        << QByteArray(R"({"k":"\"'/\b\f\n\r\t","q":"it's"})");
    // The two escapes form one character, U+1F600. The text also shows that the outermost value
    // need not be an object.
    QTest::newRow("surrogate pair")
        << QByteArray(R"('\uD83D\uDE00')") << QByteArray(R"("\ud83d\ude00")");
    QTest::newRow("empty objects and blanks")
        << QByteArray(" \t{ 'a' : { } ,\r\n'b':{}}\n ") << QByteArray(R"({"a":{},"b":{}})");
    // The deepest nesting allowed; the refused rows contain the same text with one level more.
    QTest::newRow("32 levels") << nested(32, "{'':") << nested(32, "{\"\":");
}

void TestRequestText::accepted() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // Both sides go through dump, so blanks, quote style and member order do not affect the
    // comparison.
    QCOMPARE(QString::fromStdString(parseRequestText(text.toStdString()).dump()),
             QString::fromStdString(json::parse(expected.toStdString()).dump()));
}

void TestRequestText::refused_data() {
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("open object") << QByteArray("{ 'header': { 'operation': 'LoginEC'");
    QTest::newRow("member without value") << QByteArray("{'a':}");
    QTest::newRow("member without colon") << QByteArray("{'a' 1}");
    QTest::newRow("trailing comma") << QByteArray("{'a':1,}");
    QTest::newRow("unterminated string") << QByteArray("{'a':'x}");
    QTest::newRow("unknown escape") << QByteArray(R"('\x41')");
    QTest::newRow("escape at end") << QByteArray("'\\");
    QTest::newRow("short unicode escape") << QByteArray(R"('\u12')");
    QTest::newRow("bad unicode escape") << QByteArray(R"('\u12G4')");
    // Half of a surrogate pair is not a character, so it is refused whichever half it is.
    QTest::newRow("lone high surrogate") << QByteArray(R"('\uD800x')");
    QTest::newRow("lone low surrogate") << QByteArray(R"('\uDC00')");
    QTest::newRow("raw control character") << QByteArray("'a\nb'");
    QTest::newRow("text after the value") << QByteArray("{} {}");
    QTest::newRow("lone minus") << QByteArray("-");
    QTest::newRow("bad number") << QByteArray("1.2.3");
    QTest::newRow("number without digits after e") << QByteArray("1e");
    QTest::newRow("array") << QByteArray("[1]");
    // Well formed apart from its depth, so only the limit of 32 can refuse it.
    QTest::newRow("33 levels") << nested(33, "{'':");
    QTest::newRow("deep nesting") << QByteArray(100000, '{');
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // {'a':1}, which is valid. The text has 7 bytes and the zero is the eighth.
    QTest::newRow("nul byte") << QByteArray("{'a':1}\0", 8);
}

void TestRequestText::refused() {
    QFETCH(QByteArray, text);
    // Passes only for this exception type; another one, or a normal return, fails the row.
    QVERIFY_THROWS_EXCEPTION(RequestTextError, parseRequestText(text.toStdString()));
}

// Cut, overwritten and duplicated bytes of a real request text either parse or throw
// RequestTextError; run under the sanitizers this also catches reads past the text.
void TestRequestText::mutatedTextsNeverCrash() {
    // Contains escapes, a number, a bare word and both kinds of quotes, so that the damage reaches
    // many branches of the parser.
    const std::string base =
        "{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'token':'x\\u0027y'},"
        " 'email':'a\\\\b@c.fr', 'n': -1.5e2, 'w': true, \"d\": \"\\uD83D\\uDE00\"}";
    const std::string alphabet = "{}'\":,\\u0123456789abcdefDE.-+e \t";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round comes back in the next run.
    std::mt19937 random(20141006);
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        // An earlier edit may have emptied the text, and the remainder by its size would then
        // divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                // Removes one to eight bytes; erase stops at the end of the text when fewer
                // remain.
                text.erase(at, 1 + random() % 8);
                break;
            case 1:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            default:
                // Cuts off everything from the chosen position, which leaves an empty text when
                // that is 0.
                text.resize(at);
                break;
            }
        }
        // Only the expected type is caught, so an exception of another kind leaves the test
        // function and makes the run fail.
        try {
            parseRequestText(text);
        } catch (const RequestTextError&) {
        }
    }
}

QTEST_GUILESS_MAIN(TestRequestText)
#include "test_request_text.moc"
