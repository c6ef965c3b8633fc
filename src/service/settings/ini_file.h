#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// The settings file: INI text, read afresh on every call, nothing cached. Spaces around
// keys and values are dropped; section and key names match without regard to case. Every
// write runs on the main thread: it waits only a moment for another copy of the program that
// is writing the file.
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

    // Empties the values of `keys` in one rewrite of the file, as WriteString sets one. Where
    // the file cannot be replaced (a full disk, a folder the user may not write in) they are
    // emptied in the file itself, which only shrinks and so needs no room, every other key
    // kept. True once the file holds none of their values, also when it never did; false when
    // it still does (nothing could be written, or another copy of the program kept the
    // folder locked).
    bool emptyValues(const std::vector<std::string>& keys) const;

private:
    std::string path_;
    std::string section_;
};

} // namespace kestal
