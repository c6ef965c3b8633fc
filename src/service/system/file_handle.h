#pragma once

#include "service/system/file_access.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestal::sys {

// A file or folder held open. What it is and whose is read from what was opened, and what
// lies in a folder is opened through it, never by its whole path again: renaming or replacing
// a folder of the path afterwards changes nothing of what was examined, nor of what is then
// read or loaded. Nothing here follows a link, and a program this one starts does not inherit
// what is held.
class FileHandle {
public:
    enum class Failure {
        None,
        Missing, // no such entry (or a folder of its path is missing)
        Link,    // the entry is a link, which is not followed
        Other,   // the system refused: see error()
    };

    // The root folder that the absolute path `path` starts from, opened, and in `names` the
    // names that lead from it down to the entry `path` names: its folders as their links lead
    // now, its last name as written. Not open (Failure::Other) for a path that is not the
    // absolute path of an entry, or whose folders cannot be told without "." or "..".
    static FileHandle rootOf(const std::string& path, std::vector<std::string>& names);
    // The file at `path`, to read, not through a link at its last name (the folders on the way
    // are taken as their links lead).
    static FileHandle openPath(const std::string& path);

    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    // The entry `name` (one name, no separator) of this folder, as a folder to look into, or
    // as a file to read: a file is opened without waiting, so that a pipe there holds up
    // nothing.
    FileHandle openFolder(const std::string& name) const;
    FileHandle openFile(const std::string& name) const;

    bool isOpen() const { return handle_ >= 0; }
    Failure failure() const { return failure_; }
    const std::string& error() const { return error_; } // the system's words
    void close();

    // What was opened: its kind, its owner, who else may write it.
    FileAccess access() const;
    // Up to `size` bytes from `offset` into `bytes`, fewer at the end of the file; false when
    // the system refuses.
    bool readAt(std::uint64_t offset, std::size_t size, std::string& bytes) const;
    // The whole file from its start into `bytes`, up to `limit` bytes; false when the system
    // refuses.
    bool readAll(std::size_t limit, std::string& bytes) const;
    // A path under which the system's dynamic loader opens this very file, whatever its name
    // is now and whatever lies beside it (/proc/self/fd/<n> on Linux); valid while it is held.
    std::string pathOfOpenFile() const;

    // The names of `folder`'s path from its character `start` on, each folder down to it, in
    // `names`; false for a name that would not lead down ("." or ".."). For the halves.
    static bool namesBelow(const std::string& folder, std::size_t start,
                           std::vector<std::string>& names);

private:
    FileHandle openEntry(const std::string& name, bool folder) const;
#ifdef _WIN32
    static FileHandle opened(const std::wstring& path, unsigned long access, unsigned long share);
#else
    static FileHandle opened(int fd, int error, int folder, const char* name);
#endif

    std::intptr_t handle_ = -1;
    Failure failure_ = Failure::None;
    std::string error_;
};

} // namespace kestal::sys
