/*
 * Checks a password calculation built on one AES-128 block by repeating it with OpenSSL and Qt's
 * Base64 encoder, so that the expected values do not come from the code being tested. A test
 * spells out the 16-byte key, referenceCipher encrypts the identifier with it, and
 * expectedPassword encodes the bytes in front of the first zero. Where a zero byte is needed at a
 * certain place, findSalt tries numbered salts through the same cipher until one fits. A published
 * AES example ties the calculation to a fixed result, and the last test covers the suffix taken
 * from the environment.
 */
#include "service/callback/request_password.h"

#include <QtTest>
#include <array>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

using namespace kestal;

namespace {

using Block = std::array<unsigned char, 16>;

// Eight characters, so that together with an 8-character salt they fill the 16-byte key exactly.
const std::string Suffix = "Zq7Xw2Lm";
const std::string Identifier = "          123456"; // a customer number padded to 16

// One AES-128 block straight from OpenSSL, with the key given byte for byte.
Block referenceCipher(const std::string& key16, const std::string& plain16) {
    // The context is released by EVP_CIPHER_CTX_free when the function returns.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    Block out{};
    int written = 0;
    // OpenSSL gets bare pointers and reads 16 bytes from each, so both strings must be at least
    // that long. ECB uses no initial vector, hence the last nullptr.
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key16.data()), nullptr);
    // With padding off and a plain text of exactly one block, the single update writes all 16
    // bytes and no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EVP_EncryptUpdate(ctx.get(), out.data(), &written,
                      reinterpret_cast<const unsigned char*>(plain16.data()), 16);
    return out;
}

// Base64 of the cipher bytes in front of the first zero byte, by Qt's encoder.
std::string expectedPassword(const Block& cipher) {
    QByteArray used;
    // A block that starts with zero gives an empty password; one without a zero byte is used
    // whole.
    for (unsigned char b : cipher) {
        if (b == 0)
            break;
        used.append(static_cast<char>(b));
    }
    return used.toBase64().toStdString();
}

std::string hexBytes(const char* hex) {
    return QByteArray::fromHex(hex).toStdString();
}

// The first 8-character salt whose cipher text (key salt + Suffix) satisfies `wanted`.
std::string findSalt(const std::function<bool(const Block&)>& wanted) {
    for (int n = 0; n < 1'000'000; ++n) {
        // Numbers are filled up on the left: 0 gives SSSSSSS0 and 42 gives SSSSSS42. Below a
        // million they have at most six digits, so the salt has 8 characters and the key 16. The
        // order is fixed, so each run finds the same salt.
        const std::string salt = QString::number(n).rightJustified(8, 'S').toStdString();
        if (wanted(referenceCipher(salt + Suffix, Identifier)))
            return salt;
    }
    // An empty text means that no salt fitted; the caller has to check for it.
    return {};
}

} // namespace

Q_DECLARE_METATYPE(std::string)

class TestRequestPassword : public QObject {
    Q_OBJECT

private slots:
    void fips197Vector();
    void keyConstruction_data();
    void keyConstruction();
    void suffixIgnoredBehindLongSalt();
    void onlySixteenIdentifierBytesCount();
    void cutAtFirstZeroByte_data();
    void cutAtFirstZeroByte();
    void keySuffixFromEnvironment();
};

// The plain text takes the identifier's place. Its cipher text has no zero byte, so nothing is cut
// and all 16 bytes appear as 24 characters.
void TestRequestPassword::fips197Vector() {
    const std::string key = hexBytes("000102030405060708090a0b0c0d0e0f");
    const std::string plain = hexBytes("00112233445566778899aabbccddeeff");
    // A 16-byte salt fills the key alone; the suffix plays no part.
    QCOMPARE(CalculatedPassword(key, plain, Suffix), std::string("acSl2Fq5RHQCnfbOtLCCNg=="));
}

// The key is the salt followed by the suffix, cut or filled with zero bytes to 16. A 3-byte salt
// gives 3 + 8 + 5 zeros, a 12-byte salt leaves room for 4 suffix bytes, and no salt gives 8 + 8
// zeros.
void TestRequestPassword::keyConstruction_data() {
    QTest::addColumn<std::string>("salt");
    QTest::addColumn<std::string>("key16");
    QTest::newRow("8-byte salt: salt + suffix") << std::string("a1B2c3D4") << "a1B2c3D4" + Suffix;
    QTest::newRow("3-byte salt: zero-filled")
        << std::string("x9Y") << "x9Y" + Suffix + std::string(5, '\0');
    QTest::newRow("12-byte salt: suffix cut")
        << std::string("abcdefghijkl") << "abcdefghijkl" + Suffix.substr(0, 4);
    QTest::newRow("salt -1 is a salt like any other")
        << std::string("-1") << "-1" + Suffix + std::string(6, '\0');
    QTest::newRow("empty salt") << std::string() << Suffix + std::string(8, '\0');
}

void TestRequestPassword::keyConstruction() {
    QFETCH(std::string, salt);
    QFETCH(std::string, key16);
    // Checked first because referenceCipher reads 16 key bytes without knowing the length.
    QCOMPARE(key16.size(), std::size_t(16));
    QCOMPARE(CalculatedPassword(salt, Identifier, Suffix),
             expectedPassword(referenceCipher(key16, Identifier)));
}

void TestRequestPassword::suffixIgnoredBehindLongSalt() {
    const std::string salt = "0123456789abcdefXYZW"; // 20 bytes
    // Only the first 16 of the 20 bytes form the key, so XYZW and either suffix make no
    // difference.
    const std::string expected = expectedPassword(referenceCipher(salt.substr(0, 16), Identifier));
    QCOMPARE(CalculatedPassword(salt, Identifier, Suffix), expected);
    QCOMPARE(CalculatedPassword(salt, Identifier, "Other123"), expected);
}

// These comparisons set results of the same function against each other; that the shared value is
// right is shown by keyConstruction, which uses the same salt and identifier.
void TestRequestPassword::onlySixteenIdentifierBytesCount() {
    const std::string password = CalculatedPassword("a1B2c3D4", Identifier + "7777", Suffix);
    QCOMPARE(password, CalculatedPassword("a1B2c3D4", Identifier + "8888", Suffix));
    QCOMPARE(password, CalculatedPassword("a1B2c3D4", Identifier, Suffix));
}

void TestRequestPassword::cutAtFirstZeroByte_data() {
    QTest::addColumn<std::string>("salt");
    QTest::addColumn<int>("passwordLength");
    const auto firstZeroAt = [](std::size_t index) {
        // The index is captured by copy because the returned function is used after firstZeroAt
        // has ended.
        return [index](const Block& c) {
            // The search stops just before the index and returns that position when it finds
            // nothing, so the condition holds only if no zero comes earlier.
            return c[index] == 0 && std::find(c.begin(), c.begin() + index, 0) == c.begin() + index;
        };
    };
    const auto noZero = [](const Block& c) { return std::find(c.begin(), c.end(), 0) == c.end(); };
    QTest::newRow("full cipher text: 24 characters") << findSalt(noZero) << 24;
    QTest::newRow("first byte zero: empty") << findSalt(firstZeroAt(0)) << 0;
    // Index 8 is the ninth byte, so 8 bytes remain. Base64 turns each started group of three into
    // four characters: three groups, 12 characters.
    QTest::newRow("byte 9 first zero: 8 bytes, 12 characters") << findSalt(firstZeroAt(8)) << 12;
}

void TestRequestPassword::cutAtFirstZeroByte() {
    QFETCH(std::string, salt);
    QFETCH(int, passwordLength);
    // An empty salt is valid input for CalculatedPassword, so without this check a failed search
    // would show up as a puzzling wrong length.
    QVERIFY2(!salt.empty(), "no salt found for this case");
    const std::string password = CalculatedPassword(salt, Identifier, Suffix);
    QCOMPARE(password, expectedPassword(referenceCipher(salt + Suffix, Identifier)));
    QCOMPARE(static_cast<int>(password.size()), passwordLength);
    // Sixteen bytes are five groups of three and one byte over, which Base64 ends with two equals
    // signs.
    if (passwordLength == 24)
        QVERIFY(password.ends_with("=="));
}

void TestRequestPassword::keySuffixFromEnvironment() {
    const QByteArray old = qgetenv("KESTAL_KEY_SUFFIX");
    // An unset variable and an empty one both read as empty, so whether it was set has to be
    // remembered separately.
    const bool wasSet = qEnvironmentVariableIsSet("KESTAL_KEY_SUFFIX");
    qputenv("KESTAL_KEY_SUFFIX", "Env12345");
    QCOMPARE(keySuffix(), std::string("Env12345"));
    // The variable gets its old value back or is removed again, so that later code in this process
    // finds the environment as it was.
    if (wasSet)
        qputenv("KESTAL_KEY_SUFFIX", old);
    else
        qunsetenv("KESTAL_KEY_SUFFIX");
}

QTEST_GUILESS_MAIN(TestRequestPassword)
#include "test_request_password.moc"
