// The call-back service's form bodies byte for byte, the form of the request password and
// the phone number without its country code.
#include "service/callback/callback_requests.h"

#include <QtTest>

using namespace kestal;

namespace {

QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// Twelve spaces and four digits make 16 characters. The bodies must carry the spaces as they are,
// neither trimmed nor encoded.
const std::string PaddedId = "            1234";

} // namespace

class TestCallbackRequests : public QObject {
    Q_OBJECT

private slots:
    void formPassword_data();
    void formPassword();
    void bodies_data();
    void bodies();
    void withoutCountryCode_data();
    void withoutCountryCode();
};

// Of the characters Base64 uses, only + and / are replaced. The = at the end stays, as the first
// row shows.
void TestCallbackRequests::formPassword_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nothing to replace")
        << QByteArray("AbC0dEf1gH2iJ3kL4mN5oP==") << QByteArray("AbC0dEf1gH2iJ3kL4mN5oP==");
    QTest::newRow("plus and slash")
        << QByteArray("a+b/c++//d") << QByteArray("a%2Bb%2Fc%2B%2B%2F%2Fd");
    QTest::newRow("only specials") << QByteArray("+/") << QByteArray("%2B%2F");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

// The slot has the same name as the function it tests and hides it, so the call needs kestal:: in
// front. The same holds in withoutCountryCode.
void TestCallbackRequests::formPassword() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(kestal::formPassword(password.toStdString())), expected);
}

// The builders insert their arguments unchanged and in a fixed order. The password therefore
// arrives in the form that formPassword gives: p%2Bw%2F stays so, and encoding it again would turn
// %2B into %252B.
void TestCallbackRequests::bodies_data() {
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("eligibility, identifier with its spaces")
        << bytes(eligibilityBody(PaddedId, "Sa/t+&1", "p%2Bw%2F"))
        << QByteArray("Id=            1234&Salt=Sa/t+&1&Pwd=p%2Bw%2F&KestalDigital=1"
                      "&Methode=ELIGIBILITE");
    // An empty value keeps its name and equals sign, so the number of fields does not change.
    QTest::newRow("eligibility, empty identifier")
        << bytes(eligibilityBody("", "S", "P"))
        << QByteArray("Id=&Salt=S&Pwd=P&KestalDigital=1&Methode=ELIGIBILITE");
    QTest::newRow("call-back, code as it stands")
        << bytes(dringBody(PaddedId, "SALT1234", "Pwd", "FACT &x=1"))
        << QByteArray("Id=            1234&Salt=SALT1234&Pwd=Pwd&KestalDigital=1&Methode=DRING"
                      "&Competence=FACT &x=1");
    // Without a topic the body still ends in "Competence=".
    QTest::newRow("call-back, no topic")
        << bytes(dringBody(PaddedId, "S", "P", ""))
        << QByteArray("Id=            1234&Salt=S&Pwd=P&KestalDigital=1&Methode=DRING&Competence=");
}

void TestCallbackRequests::bodies() {
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

void TestCallbackRequests::withoutCountryCode_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("leading +33") << QByteArray("+33123456789") << QByteArray("123456789");
    // All three codes go, wherever they stand, and the spaces stay: what remains is " 1 " followed
    // by "2".
    QTest::newRow("every +33") << QByteArray("+33 1 +33+332") << QByteArray(" 1 2");
    // The code is found at the third character. Removing it joins "+3" and "3" into a new "+33",
    // which must stay, so repeating the removal until nothing is found would break this row.
    QTest::newRow("no rescan after a deletion") << QByteArray("+3+333") << QByteArray("+33");
    QTest::newRow("0033 stays") << QByteArray("0033123456789") << QByteArray("0033123456789");
    // The text -1 contains no +33 and passes through like any number.
    QTest::newRow("missing line") << QByteArray("-1") << QByteArray("-1");
    QTest::newRow("only the code") << QByteArray("+33") << QByteArray();
}

void TestCallbackRequests::withoutCountryCode() {
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(kestal::withoutCountryCode(number.toStdString())), expected);
}

QTEST_GUILESS_MAIN(TestCallbackRequests)
#include "test_callback_requests.moc"
