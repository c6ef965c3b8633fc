#include "demo-service/request_text.h"

#include "service/text/control_bytes.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace kestal::demo {
namespace {

using nlohmann::json;

// Bounds the recursion between parseValue and parseObject, and so the stack a request can use. The
// outermost object has depth 1, so the 33rd nested one is refused.
constexpr int maxDepth = 32;

bool isJsonWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isWordChar(char c) {
    return isWordStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Writes one code point as one to four bytes, lead byte first, with six bits in each following
// byte. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Surrogate halves must not get
// here; parseCodePoint refuses or combines them first.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    json parseDocument() {
        json value = parseValue(0);
        skipBlanks();
        if (pos_ != text_.size())
            fail("unexpected text after the value");
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw RequestTextError(what + " at offset " + std::to_string(pos_));
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Returns a zero byte at the end, which a zero byte inside the text looks just like; atEnd()
    // is what tells the two apart.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanks() {
        while (!atEnd() && isJsonWhitespace(text_[pos_]))
            ++pos_;
    }

    void expect(char c) {
        if (peek() != c || atEnd())
            fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // `depth` is the number of objects already open around this value; only an object raises it.
    json parseValue(int depth) {
        skipBlanks();
        if (atEnd())
            fail("value expected");
        const char c = peek();
        if (c == '{')
            return parseObject(depth + 1);
        if (c == '\'' || c == '"')
            return parseString();
        if (c == '-' || isDigit(c))
            return parseNumber();
        if (isWordStart(c))
            return wordValue(parseWord());
        // An opening square bracket ends here as well, so arrays are refused.
        fail("value expected");
    }

    json parseObject(int depth) {
        if (depth > maxDepth)
            fail("objects nested too deeply");
        expect('{');
        json object = json::object();
        skipBlanks();
        if (peek() == '}' && !atEnd()) {
            ++pos_;
            return object;
        }
        for (;;) {
            std::string key = parseKey();
            skipBlanks();
            expect(':');
            // A name given twice keeps its last value, because the assignment replaces the earlier
            // one.
            object[key] = parseValue(depth);
            skipBlanks();
            if (peek() == ',' && !atEnd()) {
                ++pos_;
                // After a comma parseKey insists on a name, so "{a:1,}" is refused.
                continue;
            }
            expect('}');
            return object;
        }
    }

    std::string parseKey() {
        skipBlanks();
        const char c = peek();
        if (!atEnd() && (c == '\'' || c == '"'))
            return parseString();
        if (!atEnd() && isWordStart(c))
            return parseWord();
        fail("member name expected");
    }

    std::string parseWord() {
        const std::size_t start = pos_;
        while (!atEnd() && isWordChar(text_[pos_]))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Applies to unquoted values only: 'true' in quotes stays a string, and a member may be named
    // true because parseKey does not come through here. The comparison is case-sensitive, so True
    // becomes the string "True".
    static json wordValue(const std::string& word) {
        if (word == "true")
            return true;
        if (word == "false")
            return false;
        if (word == "null")
            return nullptr;
        return word;
    }

    std::string parseString() {
        const char quote = text_[pos_++];
        std::string out;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            const char c = text_[pos_++];
            if (c == quote)
                return out;
            if (isControlByte(c, ControlSet::C0Only))
                fail("control character in string");
            if (c == '\\')
                appendEscape(out);
            else
                out.push_back(c);
        }
    }

    void appendEscape(std::string& out) {
        if (atEnd())
            fail("unterminated escape");
        const char c = text_[pos_++];
        switch (c) {
        case '\\':
            out.push_back('\\');
            return;
        case '\'':
            out.push_back('\'');
            return;
        case '"':
            out.push_back('"');
            return;
        case '/':
            out.push_back('/');
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            appendUtf8(out, parseCodePoint());
            return;
        default:
            fail("unknown escape");
        }
    }

    std::uint32_t parseHex4() {
        // pos_ never passes the end of the text, so this subtraction cannot wrap around.
        if (text_.size() - pos_ < 4)
            fail("short \\u escape");
        std::uint32_t value = 0;
        const char* first = text_.data() + pos_;
        const auto [end, ec] = std::from_chars(first, first + 4, value, 16);
        // from_chars stops quietly at the first character that is not a hex digit: "00G1" would
        // give 0 after two characters. Comparing the end pointer makes all four count.
        if (ec != std::errc() || end != first + 4)
            fail("bad \\u escape");
        pos_ += 4;
        return value;
    }

    // A surrogate pair makes one code point; a lone half has no UTF-8 form.
    std::uint32_t parseCodePoint() {
        const std::uint32_t high = parseHex4();
        if (high >= 0xDC00 && high <= 0xDFFF)
            fail("lone low surrogate");
        if (high < 0xD800 || high > 0xDBFF)
            return high;
        // At the very end of the text substr gives an empty view rather than throwing, so a high
        // half standing last is refused here too.
        if (text_.substr(pos_, 2) != "\\u")
            fail("lone high surrogate");
        pos_ += 2;
        const std::uint32_t low = parseHex4();
        if (low < 0xDC00 || low > 0xDFFF)
            fail("bad low surrogate");
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }

    // Takes every character that could belong to a number without checking their order;
    // parseNumber then has to use up the whole run. So "1-2" is refused as one bad number instead
    // of being read as 1 with text left over.
    std::string_view scanNumber() {
        const std::size_t start = pos_;
        if (peek() == '-')
            ++pos_;
        while (!atEnd() && (isDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == 'e' ||
                            text_[pos_] == 'E' || text_[pos_] == '+' || text_[pos_] == '-'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    json parseNumber() {
        const std::string_view digits = scanNumber();
        const char* first = digits.data();
        const char* last = first + digits.size();
        // Whole numbers are tried first so that they stay exact up to 64 bits. "12" ends here;
        // "1.5" stops at the point and is read again as a double, as is a whole number too large
        // for int64.
        std::int64_t whole = 0;
        auto [end, ec] = std::from_chars(first, last, whole);
        if (ec == std::errc() && end == last)
            return whole;
        double real = 0;
        auto [realEnd, realEc] = std::from_chars(first, last, real);
        // from_chars accepts "1." as a double, which JSON does not; the check of the last
        // character refuses it.
        if (realEc != std::errc() || realEnd != last || !isDigit(digits.back()))
            fail("bad number");
        return real;
    }
};

} // namespace

json parseRequestText(std::string_view text) {
    return Parser(text).parseDocument();
}

} // namespace kestal::demo
