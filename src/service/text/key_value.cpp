#include "service/text/key_value.h"

#include "service/text/blanks.h"

namespace kestal {
namespace {

// The bytes of a UTF-8 byte-order mark are dropped wherever they stand.
bool isMarkByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 0xEF || b == 0xBB || b == 0xBF;
}

std::string withoutMarkBytes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (!isMarkByte(c))
            out.push_back(c);
    }
    return out;
}

// Every line of every answer is searched: three searches of the C library's, each over the
// whole line, cost less than a look at each byte in turn.
bool hasMarkBytes(std::string_view s) {
    constexpr auto npos = std::string_view::npos;
    return s.find('\xEF') != npos || s.find('\xBB') != npos || s.find('\xBF') != npos;
}

// First non-empty piece of the line cut at ':' outside quotes, and whether a second one
// exists. Quotes stay part of the pieces; a doubled quote inside quotes does not close
// them; the scan stops at a NUL byte like the C-string splitter the format comes from.
struct FirstPieces {
    std::string_view first;
    bool hasSecond = false;
};

FirstPieces firstPieces(std::string_view line) {
    FirstPieces result;
    int count = 0;
    std::size_t begin = 0;
    char quoted = 0;
    auto addPiece = [&](std::size_t end) {
        if (end == begin)
            return;
        if (count == 0)
            result.first = line.substr(begin, end - begin);
        ++count;
    };
    std::size_t i = 0;
    for (; i < line.size() && line[i] != '\0' && count < 2; ++i) {
        const char c = line[i];
        if (quoted != 0 && c == quoted) {
            if (i + 1 < line.size() && line[i + 1] == quoted)
                ++i;
            else
                quoted = 0;
        } else if (quoted == 0 && (c == '\'' || c == '"')) {
            quoted = c;
        }
        if (quoted == 0 && line[i] == ':') {
            addPiece(i);
            begin = i + 1;
        }
    }
    if (count < 2) {
        while (i < line.size() && line[i] != '\0')
            ++i;
        addPiece(i);
    }
    result.hasSecond = count >= 2;
    return result;
}

} // namespace

Lines splitLines(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

namespace {

// The key and value of a line that is already trimmed and free of mark bytes, as views
// into it.
std::optional<std::pair<std::string_view, std::string_view>> pairOf(std::string_view line) {
    const FirstPieces pieces = firstPieces(line);
    if (!pieces.hasSecond)
        return std::nullopt;
    const std::string_view key = trimBlanks(pieces.first);
    // The value starts one character after the key's length, counted from the line's start.
    const std::size_t valueStart = key.size() + 1;
    const std::string_view rest =
        valueStart < line.size() ? line.substr(valueStart) : std::string_view{};
    return std::make_pair(key, trimBlanks(rest));
}

// The line trimmed and without mark bytes: a view of `raw`, or of `storage` when mark bytes
// had to go.
std::string_view cleanLine(std::string_view raw, std::string& storage) {
    const std::string_view line = trimBlanks(raw);
    if (!hasMarkBytes(line))
        return line;
    storage = withoutMarkBytes(line);
    return storage;
}

} // namespace

std::optional<std::pair<std::string, std::string>> parseKeyValueLine(std::string_view raw) {
    std::string storage;
    const auto pair = pairOf(cleanLine(raw, storage));
    if (!pair)
        return std::nullopt;
    return std::make_pair(std::string(pair->first), std::string(pair->second));
}

std::string ExtractValue(const Lines& lines, std::string_view key) {
    // Each line's pair is looked at in place and only a matching value is copied: this reads
    // every line for every key asked.
    std::string result = "-1";
    std::string storage;
    for (const std::string_view raw : lines) {
        const auto pair = pairOf(cleanLine(raw, storage));
        if (pair && pair->first == key)
            result.assign(pair->second);
    }
    return result;
}

KeyValueIndex::KeyValueIndex(std::string body) : body_(std::move(body)) {
    const Lines lines = splitLines(body_);
    values_.reserve(lines.size());
    for (const std::string_view raw : lines) {
        // Lines rarely hold mark bytes; only those are copied to drop them.
        std::string_view line = trimBlanks(raw);
        if (hasMarkBytes(line))
            line = cleaned_.emplace_back(withoutMarkBytes(line));
        if (const auto pair = pairOf(line))
            values_.insert_or_assign(pair->first, pair->second);
    }
}

std::string KeyValueIndex::value(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return "-1";
    return std::string(it->second);
}

} // namespace kestal
