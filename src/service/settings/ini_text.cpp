#include "service/settings/ini_text.h"

#include "service/text/ascii_case.h"
#include "service/text/blanks.h"
#include "service/text/pieces.h"

namespace kestal {
namespace {

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return line.substr(1, line.size() - 2);
    return std::nullopt;
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> entry(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Entry{trimBlanks(t.substr(0, eq)), trimBlanks(t.substr(eq + 1))};
}

// Calls `visit` with each line of `text`, cut where a line-by-line reader of the file cuts:
// at every LF, a last line without one counting too, a CR at the end dropped.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    forEachPiece(text, '\n', Pieces::Terminated, [&visit](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line);
    });
}

// The line that holds `key` in `section` (its number and entry), and the number of the line
// after which a new key of that section goes; npos when the section is missing.
struct Place {
    std::size_t keyLine = std::string::npos;
    Entry keyEntry;
    std::size_t insertAfter = std::string::npos;
};

Place findKey(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    bool seenSection = false;
    std::size_t i = 0;
    forEachLine(text, [&](std::string_view line) {
        const std::size_t number = i++;
        if (const auto name = sectionName(line)) {
            // Only the first section of that name counts.
            inSection = !seenSection && equalsIgnoringAsciiCase(*name, section);
            if (inSection) {
                seenSection = true;
                place.insertAfter = number;
            }
            return;
        }
        if (!inSection)
            return;
        if (const auto e = entry(line)) {
            place.insertAfter = number;
            if (place.keyLine == std::string::npos && equalsIgnoringAsciiCase(e->key, key)) {
                place.keyLine = number;
                place.keyEntry = *e;
            }
        }
    });
    return place;
}

} // namespace

std::optional<std::string_view> iniValue(std::string_view text, std::string_view section,
                                         std::string_view key) {
    const Place place = findKey(text, section, key);
    if (place.keyLine == std::string::npos)
        return std::nullopt;
    return place.keyEntry.value;
}

std::string iniTextWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
    const Place place = findKey(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 6);
    auto addEntry = [&out, value](std::string_view name) {
        out.append(name).append("=").append(value).append("\n");
    };
    std::size_t i = 0;
    forEachLine(text, [&](std::string_view line) {
        const std::size_t number = i++;
        if (number == place.keyLine)
            addEntry(place.keyEntry.key); // the key's own spelling from the file
        else
            out.append(line).append("\n");
        if (number == place.insertAfter && place.keyLine == std::string::npos)
            addEntry(key);
    });
    if (place.insertAfter == std::string::npos) {
        out.append("[").append(section).append("]\n");
        addEntry(key);
    }
    return out;
}

} // namespace kestal
