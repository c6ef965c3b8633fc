#include "service/settings/ini_file.h"

#include "service/log_categories.h"
#include "service/settings/atomic_file.h"
#include "service/settings/folder_lock.h"
#include "service/settings/ini_text.h"
#include "service/settings/own_file.h"
#include "service/system/file_overwrite.h"
#include "service/system/native_path.h"

#include <limits>
#include <mutex>
#include <optional>
#include <set>

namespace kestal {
namespace {

// How long a write waits for another copy of the program to finish its own, which takes
// milliseconds: the window does not answer meanwhile.
constexpr std::chrono::milliseconds WriteLockWait{250};

bool breaksLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Whether the refusal of the settings file `path` for `why` is to be said: once per file and
// reason, as the file is read afresh for every value and every request.
bool firstRefusal(const std::string& path, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> said;
    const std::lock_guard lock(mutex);
    return said.emplace(path, why).second;
}

// The whole file, when it is there, can be read, and cannot have been put or changed by
// someone else (own_file.h); why not is said once.
OwnFile readText(const std::string& path) {
    OwnFile file = readOwnFile(path, std::numeric_limits<std::size_t>::max());
    if (!file.why.empty() && firstRefusal(path, file.why))
        qCWarning(lcSettings) << "settings file" << sys::pathText(path)
                              << "not used:" << file.why.c_str();
    return file;
}

// Whether `text` holds a value for none of `keys`.
bool holdsNoneOf(std::string_view text, std::string_view section,
                 const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (!iniValue(text, section, key).value_or(std::string_view()).empty())
            return false;
    }
    return true;
}

// `text` made as long as `size` with a line of blanks, which readers skip.
std::string paddedTo(std::string text, std::size_t size) {
    if (text.size() < size) {
        text.append(size - text.size() - 1, ' ');
        text.push_back('\n');
    }
    return text;
}

// Another copy of the program may be rewriting the file: the read, the change and the write
// are one step, or one copy's key would be lost in the other's rewrite.
bool lockedForWrite(const FolderLock& lock, const QString& file) {
    if (!lock.busy())
        return true;
    qCWarning(lcSettings) << "settings file" << file
                          << "not written: another copy of the program keeps its folder locked";
    return false;
}

// The text to rewrite: empty for a missing file. A file that is there but cannot be read or
// is not used (someone else's, a link) is left alone rather than replaced by one key: nothing
// then.
std::optional<std::string> textToRewrite(const std::string& path, const QString& file) {
    OwnFile read = readText(path);
    if (read.state == OwnFile::State::Refused) {
        qCWarning(lcSettings) << "settings file" << file << "not written:" << read.why.c_str();
        return std::nullopt;
    }
    return std::move(read.bytes);
}

bool replaceFile(const std::string& path, std::string_view text, const QString& file) {
    std::string why;
    if (writeFileAtomically(path, text, &why))
        return true;
    qCWarning(lcSettings) << "settings file" << file
                          << "not written:" << QString::fromStdString(why);
    return false;
}

// `text`, no longer than the file's `size`, written over the file where it lies.
bool overwriteFile(const std::string& path, const std::string& text, std::size_t size,
                   const QString& file) {
    std::string why;
    if (sys::overwriteInPlace(path, paddedTo(text, size), text.size(), why)) {
        qCWarning(lcSettings) << "settings file" << file
                              << "changed in place, since it could not be replaced";
        return true;
    }
    qCWarning(lcSettings) << "settings file" << file
                          << "not changed in place either:" << QString::fromStdString(why);
    return false;
}

} // namespace

IniFile::IniFile(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section)) {}

std::string IniFile::ReadString(std::string_view key, std::string_view defaultValue) const {
    const OwnFile file = readText(path_);
    if (file.state != OwnFile::State::Read)
        return std::string(defaultValue);
    return std::string(iniValue(file.bytes, section_, key).value_or(defaultValue));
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
    const FolderLock lock = FolderLock::ofFileFolder(path_, WriteLockWait);
    if (!lockedForWrite(lock, file))
        return false;
    const auto read = textToRewrite(path_, file);
    return read && replaceFile(path_, iniTextWithValue(*read, section_, key, value), file);
}

bool IniFile::emptyValues(const std::vector<std::string>& keys) const {
    // Without a settings folder nothing was ever kept.
    if (path_.empty())
        return true;
    const QString file = sys::pathText(path_);
    const FolderLock lock = FolderLock::ofFileFolder(path_, WriteLockWait);
    if (!lockedForWrite(lock, file))
        return holdsNoneOf(readText(path_).bytes, section_, keys);
    const auto read = textToRewrite(path_, file);
    if (!read)
        return false;
    std::string text = *read;
    for (const std::string& key : keys)
        text = iniTextWithValue(text, section_, key, "");
    // A text with nothing to forget needs no place in the file; the emptied one is never longer.
    return replaceFile(path_, text, file) || holdsNoneOf(*read, section_, keys) ||
           (text.size() <= read->size() && overwriteFile(path_, text, read->size(), file));
}

} // namespace kestal
