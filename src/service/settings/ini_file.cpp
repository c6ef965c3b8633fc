#include "service/settings/ini_file.h"

#include "service/log_categories.h"
#include "service/settings/atomic_file.h"
#include "service/settings/folder_lock.h"
#include "service/settings/ini_text.h"
#include "service/system/native_path.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace kestal {
namespace {

// How long a write waits for another copy of the program to finish its own.
constexpr std::chrono::seconds WriteLockWait{5};

bool breaksLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(sys::fileSystemPath(path), std::ios::binary);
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
    const QString file = sys::pathText(path_);
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (path_.empty()) {
        qCWarning(lcSettings) << "settings not written: there is no settings folder to keep them";
        return false;
    }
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
    auto read = readText(path_);
    // A file that exists but cannot be read is left alone rather than replaced by one key, and
    // so is one whose existence cannot be told (an input/output error, a loop of links).
    std::error_code error;
    if (!read && (std::filesystem::exists(sys::fileSystemPath(path_), error) || error)) {
        qCWarning(lcSettings) << "settings file" << file << "not written: it cannot be read";
        return false;
    }
    std::string why;
    if (writeFileAtomically(
            path_, iniTextWithValue(read.value_or(std::string()), section_, key, value), &why))
        return true;
    qCWarning(lcSettings) << "settings file" << file
                          << "not written:" << QString::fromStdString(why);
    return false;
}

} // namespace kestal
