/*
 * Checks percent-encoding and decoding of URL text byte by byte. Tables of input and expected
 * output fix which characters stay as they are and how escapes are read, a further table lists
 * escapes that must throw, and a last test sends all 256 byte values through both functions to
 * show that decoding undoes encoding.
 */
#include "service/transport/url_encoding.h"

#include <QtTest>

using namespace kestal;

Q_DECLARE_METATYPE(std::string)

class TestUrlEncoding : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void decodeRejectsBadEscapes_data();
    void decodeRejectsBadEscapes();
    void everyByteSurvivesTheRoundTrip();
};

void TestUrlEncoding::encode_data() {
    QTest::addColumn<std::string>("input");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("empty") << std::string() << std::string();
    QTest::newRow("plain") << std::string("abc") << std::string("abc");
    QTest::newRow("space") << std::string(" ") << std::string("%20");
    // The tilde is escaped here, although RFC 3986 counts it as unreserved.
    QTest::newRow("tilde") << std::string("~") << std::string("%7E");
    QTest::newRow("JSON braces and colon stay") << std::string("{a:b}") << std::string("{a:b}");
    // Encoding works on bytes: the two UTF-8 bytes of one letter give two escapes, %C3%A9.
    QTest::newRow("mixed with UTF-8")
        << std::string("a b+c/\xC3\xA9&x=1") << std::string("a%20b%2Bc%2F%C3%A9%26x%3D1");
    // 52 letters, 10 digits and the 8 signs at the end make the 70 that the round trip below
    // counts on.
    QTest::newRow("all 70 unreserved stay")
        << std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-.:@_{}")
        << std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-.:@_{}");
    QTest::newRow("reserved are encoded")
        << std::string("',+/=&~\"%") << std::string("%27%2C%2B%2F%3D%26%7E%22%25");
    // The length 3 is needed because the text starts with a NUL. Bytes from 0x80 up must give two
    // digits even where char is signed.
    QTest::newRow("NUL and high bytes")
        << std::string("\x00\x7F\xFF", 3) << std::string("%00%7F%FF");
}

void TestUrlEncoding::encode() {
    QFETCH(std::string, input);
    QFETCH(std::string, expected);
    QCOMPARE(EncodeUrl(input), expected);
}

void TestUrlEncoding::decode_data() {
    QTest::addColumn<std::string>("input");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("empty") << std::string() << std::string();
    QTest::newRow("upper-case escapes") << std::string("%41%42c") << std::string("ABc");
    QTest::newRow("lower-case escape") << std::string("%2b") << std::string("+");
    // Form decoding would turn "+" into a blank; this decoder leaves it, and the encoder writes a
    // blank as %20.
    QTest::newRow("plus stays plus") << std::string("a+b") << std::string("a+b");
    QTest::newRow("UTF-8 bytes") << std::string("caf%C3%A9") << std::string("caf\xC3\xA9");
    QTest::newRow("escaped percent") << std::string("100%25") << std::string("100%");
    QTest::newRow("NUL byte") << std::string("a%00b") << std::string("a\0b", 3);
    // At the end only one character follows the "%"; it is a valid hexadecimal number.
    QTest::newRow("one digit at the end") << std::string("a%4") << std::string("a\x04");
}

void TestUrlEncoding::decode() {
    QFETCH(std::string, input);
    QFETCH(std::string, expected);
    QCOMPARE(DecodeUrl(input), expected);
}

// A single digit is accepted only at the very end of the input, so "%4 x" throws while "a%4"
// decodes. "%+1" is listed because number parsers such as strtol accept a sign.
void TestUrlEncoding::decodeRejectsBadEscapes_data() {
    QTest::addColumn<std::string>("input");
    QTest::newRow("percent last") << std::string("abc%");
    QTest::newRow("percent alone") << std::string("%");
    QTest::newRow("non-hex first") << std::string("%G1");
    QTest::newRow("non-hex second") << std::string("%1G");
    QTest::newRow("one digit then text") << std::string("%4 x");
    QTest::newRow("double percent") << std::string("%%41");
    QTest::newRow("sign is not a digit") << std::string("%+1");
}

void TestUrlEncoding::decodeRejectsBadEscapes() {
    QFETCH(std::string, input);
    QVERIFY_THROWS_EXCEPTION(DecodeUrlError, DecodeUrl(input));
}

void TestUrlEncoding::everyByteSurvivesTheRoundTrip() {
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string encoded = EncodeUrl(all);
    // The 70 unreserved bytes stay single and the other 186 become three characters each: 70 + 558
    // = 628. A character moved from one group to the other changes this size.
    QCOMPARE(encoded.size(), std::size_t(70 + 3 * (256 - 70)));
    QCOMPARE(DecodeUrl(encoded), all);
}

QTEST_GUILESS_MAIN(TestUrlEncoding)
#include "test_url_encoding.moc"
