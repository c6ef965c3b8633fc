#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestal {

// An answer of the call-back or version service, one view per text line. The views point
// into the answer body, which must outlive them.
using Lines = std::vector<std::string_view>;

// Splits a body into lines at CR LF, LF or CR. A final line break adds no empty line.
Lines splitLines(std::string_view text);

// The key and value that one answer line holds, or nothing when the line holds no pair.
std::optional<std::pair<std::string, std::string>> parseKeyValueLine(std::string_view raw);

// Value of `key` in the answer, "-1" when no line holds it; the last matching line wins.
std::string ExtractValue(const Lines& lines, std::string_view key);

// Reads an answer body once and then answers each key in constant time, with exactly the
// results of ExtractValue on its lines. For answers with many keys (the topic list).
class KeyValueIndex {
public:
    explicit KeyValueIndex(std::string body);
    KeyValueIndex(const KeyValueIndex&) = delete; // the index points into its own body
    KeyValueIndex& operator=(const KeyValueIndex&) = delete;
    std::string value(std::string_view key) const;

private:
    std::string body_;
    std::deque<std::string> cleaned_; // lines that held mark bytes, without them
    std::unordered_map<std::string_view, std::string_view> values_;
};

} // namespace kestal
