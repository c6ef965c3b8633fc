#include "service/settings/ini_file.h"

#include "service/log_categories.h"
#include "service/settings/atomic_file.h"
#include "service/settings/folder_lock.h"
#include "service/text/blanks.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace kestal {
namespace {

// How long a write waits for another copy of the program to finish its own.
constexpr std::chrono::seconds WriteLockWait{5};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return line.substr(1, line.size() - 2);
    return std::nullopt;
}

bool breaksLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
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

std::optional<std::vector<std::string>> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    if (in.bad())
        return std::nullopt;
    return lines;
}

// Index of the line that holds `key` in `section`, and of the line after which a new key
// of that section goes; npos when the section is missing.
struct Place {
    std::size_t keyLine = std::string::npos;
    std::size_t insertAfter = std::string::npos;
};

Place findKey(const std::vector<std::string>& lines, std::string_view section,
              std::string_view key) {
    Place place;
    bool inSection = false;
    bool seenSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            // Only the first section of that name counts, as for reading.
            inSection = !seenSection && equalsIgnoreCase(*name, section);
            if (inSection) {
                seenSection = true;
                place.insertAfter = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto e = entry(lines[i])) {
            place.insertAfter = i;
            if (place.keyLine == std::string::npos && equalsIgnoreCase(e->key, key))
                place.keyLine = i;
        }
    }
    return place;
}

} // namespace

IniFile::IniFile(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section)) {}

std::string IniFile::ReadString(std::string_view key, std::string_view defaultValue) const {
    const auto lines = readLines(path_);
    if (!lines)
        return std::string(defaultValue);
    const Place place = findKey(*lines, section_, key);
    if (place.keyLine == std::string::npos)
        return std::string(defaultValue);
    return std::string(entry((*lines)[place.keyLine])->value);
}

bool IniFile::WriteString(std::string_view key, std::string_view value) const {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path_));
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    // A line break would end the line early and start a key of its own; a NUL would cut it.
    if (breaksLine(key) || breaksLine(value)) {
        qCWarning(lcSettings) << "settings file" << file << "not written: the value of" << name
                              << "holds a line break or a NUL";
        return false;
    }
    // Another copy of the program may be rewriting the file: the read, the change and the
    // write are one step, or one copy's key would be lost in the other's rewrite.
    const FolderLock lock = FolderLock::ofFileFolder(path_, WriteLockWait);
    if (lock.busy()) {
        qCWarning(lcSettings) << "settings file" << file
                              << "not written: another copy of the program keeps its folder locked";
        return false;
    }
    auto read = readLines(path_);
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    std::error_code error;
    if (!read && std::filesystem::exists(path_, error)) {
        qCWarning(lcSettings) << "settings file" << file << "not written: it cannot be read";
        return false;
    }
    std::vector<std::string> lines = read.value_or(std::vector<std::string>{});
    const Place place = findKey(lines, section_, key);
    std::string newLine = std::string(key) + "=" + std::string(value);
    if (place.keyLine != std::string::npos) {
        // Keep the key's own spelling from the file.
        newLine = std::string(entry(lines[place.keyLine])->key) + "=" + std::string(value);
        lines[place.keyLine] = newLine;
    } else if (place.insertAfter != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.insertAfter) + 1, newLine);
    } else {
        lines.push_back("[" + section_ + "]");
        lines.push_back(newLine);
    }
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    std::string why;
    if (writeFileAtomically(path_, text.str(), &why))
        return true;
    qCWarning(lcSettings) << "settings file" << file
                          << "not written:" << QString::fromStdString(why);
    return false;
}

} // namespace kestal
