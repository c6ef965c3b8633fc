// The account answer reader over every member path the token, reset and login steps read:
// on any text only UnreadableAnswer may escape, and a whole number, however long, reads
// as its decimal text (an identifier must reach the settings file digit for digit).
#include "fuzz_check.h"
#include "service/account/account_answers.h"
#include "service/unreadable_answer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Path = std::pair<std::string_view, std::string_view>;
constexpr std::array<Path, 8> stepPaths = {{{"token", "value"},
                                            {"error", "message"},
                                            {"error", "status"},
                                            {"result", "message"},
                                            {"result", "status"},
                                            {"user", "id"},
                                            {"user", "civilite"},
                                            {"user", "nom"}}};

void readEveryPath(std::string_view text) {
    try {
        const kestal::AccountAnswer answer = kestal::AccountAnswer::parse(text);
        for (const auto& [member, field] : stepPaths) {
            if (!answer.has(member))
                continue;
            try {
                (void)answer.text(member, field);
            } catch (const kestal::UnreadableAnswer&) {
            }
        }
    } catch (const kestal::UnreadableAnswer&) {
    }
}

// A whole number made of the input's bytes, one decimal digit each, without leading zeros.
std::string wholeNumberOf(const std::uint8_t* data, std::size_t size) {
    std::string digits;
    for (std::size_t i = 1; i < size && digits.size() < 48; ++i) {
        const char digit = static_cast<char>('0' + data[i] % 10);
        if (!(digits.empty() && digit == '0'))
            digits.push_back(digit);
    }
    if (digits.empty())
        return "0";
    return (size > 0 && data[0] % 2 == 1) ? "-" + digits : digits;
}

void checkWholeNumber(const std::string& number, std::size_t pathIndex) {
    const auto& [member, field] = stepPaths[pathIndex % stepPaths.size()];
    const std::string text =
        "{\"" + std::string(member) + "\": {\"" + std::string(field) + "\": " + number + "}}";
    const kestal::AccountAnswer answer = kestal::AccountAnswer::parse(text);
    FUZZ_CHECK(answer.text(member, field) == number, "a whole number reads as its decimal text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readEveryPath(std::string_view(reinterpret_cast<const char*>(data), size));
    checkWholeNumber(wholeNumberOf(data, size), size);
    return 0;
}
