#include "service/settings/ini_file.h"

#include "service/settings/atomic_file.h"
#include "service/settings/ini_text.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace kestal {
namespace {

bool breaksLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return text;
}

} // namespace

IniFile::IniFile(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section)) {}

std::string IniFile::ReadString(std::string_view key, std::string_view defaultValue) const {
    const auto text = readText(path_);
    if (!text)
        return std::string(defaultValue);
    return std::string(iniValue(*text, section_, key).value_or(defaultValue));
}

bool IniFile::WriteString(std::string_view key, std::string_view value) const {
    // A line break would end the line early and start a key of its own; a NUL would cut it.
    if (breaksLine(key) || breaksLine(value))
        return false;
    auto read = readText(path_);
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    std::error_code error;
    if (!read && std::filesystem::exists(path_, error))
        return false;
    return writeFileAtomically(
        path_, iniTextWithValue(read.value_or(std::string()), section_, key, value));
}

} // namespace kestal
