// The indexed key/value reader against the line-by-line one: both must give the same value
// for every key that a line of the answer yields and for the keys the services use, and
// no value may keep blanks at its ends or a byte of a UTF-8 byte-order mark.
#include "fuzz_check.h"
#include "service/text/key_value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool hasMarkByte(std::string_view s) {
    return s.find_first_of("\xEF\xBB\xBF") != std::string_view::npos;
}

void checkClean(std::string_view text, const char* property) {
    FUZZ_CHECK(text.empty() || (!isBlank(text.front()) && !isBlank(text.back())), property);
    FUZZ_CHECK(!hasMarkByte(text), property);
}

// ExtractValue reads every line for each key, so it is asked only for the keys the services
// use and those of the first and last few lines; every key is compared between the index
// and the line-by-line reading that ExtractValue is made of.
constexpr std::size_t sampledLines = 4;

constexpr std::array<std::string_view, 9> fixedKeys = {
    "Statut",  "Message", "Salt", "EligibiliteKestalDigital", "NumTel", "Comp1",
    "Version", "",        "-1"};

std::string valueOf(const std::map<std::string, std::string>& pairs, const std::string& key) {
    const auto it = pairs.find(key);
    return it == pairs.end() ? "-1" : it->second;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const kestal::Lines lines = kestal::splitLines(body);
    const kestal::KeyValueIndex index(body);

    std::map<std::string, std::string> lastPairs; // the last line of each key wins
    std::set<std::string> sampled(fixedKeys.begin(), fixedKeys.end());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos,
                   "no line holds a line break");
        if (auto pair = kestal::parseKeyValueLine(line)) {
            checkClean(pair->first, "a key has no blanks at its ends and no mark bytes");
            checkClean(pair->second, "a value has no blanks at its ends and no mark bytes");
            if (i < sampledLines || i + sampledLines >= lines.size())
                sampled.insert(pair->first);
            lastPairs.insert_or_assign(std::move(pair->first), std::move(pair->second));
        }
    }
    for (const auto& [key, value] : lastPairs)
        FUZZ_CHECK(index.value(key) == value, "the index gives the last line's value");
    for (const std::string& key : sampled) {
        const std::string value = kestal::ExtractValue(lines, key);
        FUZZ_CHECK(value == valueOf(lastPairs, key), "ExtractValue gives the last line's value");
        FUZZ_CHECK(index.value(key) == value, "the index and ExtractValue agree");
        checkClean(value, "a value has no blanks at its ends and no mark bytes");
    }
    return 0;
}
