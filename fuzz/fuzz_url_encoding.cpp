// EncodeUrl and DecodeUrl: any bytes survive the round trip, the encoding holds only the
// unreserved characters and "%XX", and DecodeUrl either gives the whole decoding (the one
// a plain reading of the escapes gives) or throws DecodeUrlError, never a part.
#include "fuzz_check.h"
#include "service/transport/url_encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

int hexDigit(char c) {
    const std::string_view digits = "0123456789abcdef";
    const char lower = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t at = digits.find(lower);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The decoding written the slow, obvious way: a "%" takes the two digits after it, or the
// one digit that ends the text; anything else makes the whole text undecodable.
std::optional<std::string> referenceDecode(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        if (s.front() != '%') {
            out.push_back(s.front());
            s.remove_prefix(1);
            continue;
        }
        if (s.size() == 2 && hexDigit(s[1]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(s[1])));
            return out;
        }
        if (s.size() < 3 || hexDigit(s[1]) < 0 || hexDigit(s[2]) < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hexDigit(s[1]) * 16 + hexDigit(s[2])));
        s.remove_prefix(3);
    }
    return out;
}

bool isEncodedChar(char c) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return alnum || std::string_view("*-.:@_{}%").find(c) != std::string_view::npos;
}

void checkEncoding(const std::string& input) {
    const std::string encoded = kestal::EncodeUrl(input);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        FUZZ_CHECK(isEncodedChar(encoded[i]), "the encoding holds only unreserved characters");
        if (encoded[i] == '%') {
            FUZZ_CHECK(i + 2 < encoded.size(), "an escape has two digits");
            const std::string_view upperHex = "0123456789ABCDEF";
            FUZZ_CHECK(upperHex.find(encoded[i + 1]) != std::string_view::npos &&
                           upperHex.find(encoded[i + 2]) != std::string_view::npos,
                       "an escape has two upper-case hexadecimal digits");
            i += 2;
        }
    }
    FUZZ_CHECK(kestal::DecodeUrl(encoded) == input, "DecodeUrl(EncodeUrl(x)) == x");
}

void checkDecoding(const std::string& input) {
    const std::optional<std::string> expected = referenceDecode(input);
    try {
        const std::string decoded = kestal::DecodeUrl(input);
        FUZZ_CHECK(expected.has_value(), "an undecodable text throws");
        FUZZ_CHECK(decoded == *expected, "DecodeUrl gives the whole decoding");
    } catch (const kestal::DecodeUrlError&) {
        FUZZ_CHECK(!expected.has_value(), "a decodable text does not throw");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkEncoding(input);
    checkDecoding(input);
    return 0;
}
