// The account service's request texts byte for byte, the escaping of what the customer
// types, and the "maps" field that carries a text.
#include "service/account/account_requests.h"

#include <QtTest>

using namespace kestal;

namespace {

// The two overloads bring both text types to QByteArray, which QCOMPARE can print when a row
// fails.
QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// Pointer and length are passed together, so a NUL inside the text does not cut it short.
QByteArray bytes(const SecretText& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

class TestAccountRequests : public QObject {
    Q_OBJECT

private slots:
    void requestTexts_data();
    void requestTexts();
    void tokenQuery();
    void escaping_data();
    void escaping();
    void mapsField_data();
    void mapsField();
};

// The requests are built while the rows are being added, so the test function only compares
// finished texts. They use single quotes, which the answer parser refuses: the two formats are not
// interchangeable.
void TestAccountRequests::requestTexts_data() {
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    // Here the version is a bare 1, while the other requests send it as the quoted text '1'.
    // Sharing one header builder between them must keep that difference.
    QTest::newRow("token, version as a number")
        << bytes(tokenRequestText())
        << QByteArray("{ 'header': { 'operation': 'GetToken', 'version': 1, 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1'}}");
    QTest::newRow("password reset, e-mail not trimmed")
        << bytes(forgetPasswordRequestText("T0k-3n", " jean@exemple.fr "))
        << QByteArray("{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1', 'token':'T0k-3n'}, 'email':' "
                      "jean@exemple.fr '}");
    // An empty token keeps its field, with nothing between the quotes, instead of dropping it.
    QTest::newRow("password reset, empty token")
        << bytes(forgetPasswordRequestText("", "a@b.fr"))
        << QByteArray("{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1', 'token':''}, 'email':'a@b.fr'}");
    QTest::newRow("password reset, token escaped like a typed value")
        << bytes(forgetPasswordRequestText("T'}, 'email':'x@y.fr", "a@b.fr"))
        << QByteArray("{ 'header': { 'operation': 'ForgetPassword', 'version': '1', 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1', 'token':'T\\u0027}, "
                      "\\u0027email\\u0027:\\u0027x@y.fr'}, 'email':'a@b.fr'}");
    // Only the quote and the backslash change at this stage. The characters & + % stay as typed
    // because mapsField encodes them later, and encoding them here too would do it twice.
    QTest::newRow("login, typed values escaped")
        << bytes(loginRequestText("o'neil@exemple.fr ", "p\\w'&+%"))
        << QByteArray("{ 'header': { 'operation': 'LoginEC', 'version': '1', 'userAgent': "
                      "'KestalDesktop', 'ipAddress':'127.0.0.1'}, 'email':'o\\u0027neil@exemple.fr "
                      "', 'password':'p\\\\w\\u0027&+%'}");
}

void TestAccountRequests::requestTexts() {
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

// The slot named mapsField hides the free function inside this class, hence the kestal:: in front.
// Space, quote and comma become %20, %27 and %2C, while braces and colons stay.
void TestAccountRequests::tokenQuery() {
    QCOMPARE(bytes(kestal::mapsField(tokenRequestText())),
             QByteArray("maps={%20%27header%27:%20{%20%27operation%27:%20%27GetToken%27%2C%20%27"
                        "version%27:%201%2C%20%27userAgent%27:%20%27KestalDesktop%27%2C%20%27"
                        "ipAddress%27:%27127.0.0.1%27}}"));
}

void TestAccountRequests::escaping_data() {
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain and form characters stay")
        << QByteArray("a b&c+d%e=f\"g") << QByteArray("a b&c+d%e=f\"g");
    // DEL (7F) lies above the control range below 20 hex and is left alone, as are the bytes of
    // UTF-8 letters.
    QTest::newRow("UTF-8 and DEL stay")
        << QByteArray("\xC3\xA9t\xC3\xA9\x7F") << QByteArray("\xC3\xA9t\xC3\xA9\x7F");
    QTest::newRow("quote") << QByteArray("'") << QByteArray("\\u0027");
    QTest::newRow("backslash doubled") << QByteArray("\\") << QByteArray("\\\\");
    QTest::newRow("backslash before quote") << QByteArray("\\'") << QByteArray("\\\\\\u0027");
    QTest::newRow("controls as upper-case hex")
        << QByteArray("\x01\t\n\x1F", 4) << QByteArray("\\u0001\\u0009\\u000A\\u001F");
    // The length 3 is needed because QByteArray would otherwise stop at the NUL and hold only "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\u0000b");
}

void TestAccountRequests::escaping() {
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(escapeRequestValue(typed.toStdString())), expected);
}

void TestAccountRequests::mapsField_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray("maps=");
    // A space becomes %20, not the + that forms often use, and a typed + becomes %2B, so the two
    // stay distinct. The percent sign itself becomes %25.
    QTest::newRow("form characters encoded")
        << QByteArray("a b&c+d%e=f'g") << QByteArray("maps=a%20b%26c%2Bd%25e%3Df%27g");
    QTest::newRow("unreserved stay") << QByteArray("{x:y}@*-._") << QByteArray("maps={x:y}@*-._");
    // One letter, two bytes: C3 and A9 are encoded separately.
    QTest::newRow("UTF-8 byte by byte") << QByteArray("\xC3\xA9") << QByteArray("maps=%C3%A9");
}

void TestAccountRequests::mapsField() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(kestal::mapsField(text.toStdString())), expected);
}

QTEST_GUILESS_MAIN(TestAccountRequests)
#include "test_account_requests.moc"
