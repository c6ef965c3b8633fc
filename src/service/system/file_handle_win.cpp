// Windows has no open relative to a folder held open; what it has instead is the share mode:
// every folder and file is held without letting anyone delete or rename it (nor write the
// file) while it is held, so the path down to an entry, folder by folder, stays the path of
// what was examined, and a child is opened by that path under its held folder.
#include "service/system/file_handle.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <utility>
#include <windows.h>

namespace kestal::sys {
namespace {

constexpr DWORD FolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr DWORD FileAccessRights = GENERIC_READ | READ_CONTROL;

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value); // NOLINT(performance-no-int-to-ptr): a kept handle
}

// The path the system gives the held entry now, "\\?\" and all: what its children are opened
// under.
std::wstring finalPathOf(HANDLE held) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(held, path.data(), DWORD(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

std::string withSlashes(std::wstring_view path) {
    if (path.starts_with(L"\\\\?\\"))
        path.remove_prefix(4);
    std::string text = win::utf8(path);
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

// The drive's root of `folder` ("C:/a/b"), and the names from it down to `folder`; false for
// a path of another form, or a name that would not lead down.
bool namesDownTo(const std::string& folder, std::string& root, std::vector<std::string>& names) {
    if (folder.size() < 2 || folder[1] != ':')
        return false;
    root = folder.substr(0, 2) + "/";
    return FileHandle::namesBelow(folder, 3, names);
}

} // namespace

FileHandle FileHandle::rootOf(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    FileHandle root;
    std::string slashed = path;
    for (char& c : slashed) {
        if (c == '\\')
            c = '/';
    }
    const std::size_t last = slashed.rfind('/');
    std::string drive;
    if (last == std::string::npos || last + 1 == slashed.size() ||
        !namesDownTo(resolvedPath(slashed.substr(0, last)), drive, names)) {
        names.clear();
        root.failure_ = Failure::Other;
        root.error_ = "not the absolute path of an entry";
        return root;
    }
    names.push_back(slashed.substr(last + 1));
    HANDLE held =
        ::CreateFileW(win::wide(drive).c_str(), FolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        root.failure_ = Failure::Other;
        root.error_ = win::errorText(::GetLastError());
        return root;
    }
    root.handle_ = reinterpret_cast<std::intptr_t>(held);
    return root;
}

void FileHandle::close() {
    if (handle_ != -1)
        ::CloseHandle(handleOf(std::exchange(handle_, -1)));
}

FileHandle FileHandle::openFolder(const std::string& name) const {
    return openEntry(name, true);
}

FileHandle FileHandle::openFile(const std::string& name) const {
    return openEntry(name, false);
}

FileHandle FileHandle::openEntry(const std::string& name, bool folder) const {
    const std::wstring parent = isOpen() ? finalPathOf(handleOf(handle_)) : std::wstring();
    if (parent.empty() || name.empty() || name.find_first_of("/\\") != std::string::npos) {
        FileHandle entry;
        entry.failure_ = Failure::Other;
        entry.error_ = "no folder to open it in";
        return entry;
    }
    const std::wstring path = parent + (parent.back() == L'\\' ? L"" : L"\\") + win::wide(name);
    // A file is held so that nobody may write, rename or remove it; a folder so that nobody
    // may rename or remove it.
    return folder ? opened(path, FolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE)
                  : opened(path, FileAccessRights, FILE_SHARE_READ);
}

// A file read once by its path is read from the handle: others may go on replacing it
// meanwhile (another copy of the program saving its settings), which changes nothing of what
// is read.
FileHandle FileHandle::openPath(const std::string& path) {
    return opened(win::wide(path), FileAccessRights,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// The entry at `path` held with `access` and `share`; a link is opened as itself, to be
// refused, and a folder where a file was expected is opened too (Windows opens a folder only
// with backup semantics), to be told from a file by what it is.
FileHandle FileHandle::opened(const std::wstring& path, unsigned long access, unsigned long share) {
    FileHandle entry;
    HANDLE held = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        entry.failure_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                             ? Failure::Missing
                             : Failure::Other;
        entry.error_ = win::errorText(error);
        return entry;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(held, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(held);
        entry.failure_ = Failure::Link;
        entry.error_ = "a link";
        return entry;
    }
    entry.handle_ = reinterpret_cast<std::intptr_t>(held);
    return entry;
}

FileAccess FileHandle::access() const {
    if (!isOpen()) {
        FileAccess missing;
        missing.error = "not open";
        return missing;
    }
    return win::accessOfHandle(handleOf(handle_), true);
}

bool FileHandle::readAt(std::uint64_t offset, std::size_t size, std::string& bytes) const {
    bytes.assign(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = DWORD(position & 0xFFFFFFFFU);
        at.OffsetHigh = DWORD(position >> 32);
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(size - got, 1U << 20));
        if (!::ReadFile(handleOf(handle_), bytes.data() + got, want, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

// The held file's own path: while it is held nobody may replace it, nor rename or remove a
// folder above it, so the loader opens by that path the very file that was examined.
std::string FileHandle::pathOfOpenFile() const {
    return isOpen() ? withSlashes(finalPathOf(handleOf(handle_))) : std::string();
}

} // namespace kestal::sys
