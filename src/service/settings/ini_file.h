#pragma once

#include <string>
#include <string_view>

namespace kestal {

// The settings file: INI text, read afresh on every call, nothing cached. Spaces around
// keys and values are dropped; section and key names match without regard to case.
class IniFile {
public:
    IniFile() = default;
    IniFile(std::string path, std::string section);

    const std::string& path() const { return path_; }
    const std::string& section() const { return section_; }

    // Value of `key` in the section, or `defaultValue` when the file, the section or the
    // key is missing or the file cannot be read. An empty path names no file: nothing is
    // read, and nothing written.
    std::string ReadString(std::string_view key, std::string_view defaultValue) const;

    // Sets `key` and rewrites the whole file, keeping every other section, key and line
    // in its order. The file is replaced atomically and created with mode 0600; a failed
    // write leaves the old file untouched and returns false. A key or value holding CR, LF
    // or NUL is refused that way: it could add lines of its own to the file.
    bool WriteString(std::string_view key, std::string_view value) const;

private:
    std::string path_;
    std::string section_;
};

} // namespace kestal
