/*
 * Does the in-place rewrite through one Windows handle. overwriteInPlace opens and closes it;
 * overwrite checks kind, owner and sizes on that handle before it changes a byte, then writes,
 * flushes, cuts to `keep` and flushes again. A failed step ends the sequence and leaves its name
 * and the system's words in `why`.
 */
#include "service/system/file_overwrite.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <algorithm>
#include <windows.h>

namespace kestal::sys {
namespace {

bool failed(std::string& why, const char* step, DWORD error) {
    why = std::string(step) + ": " + win::errorText(error);
    return false;
}

bool writeAllAt(HANDLE file, std::string_view data) {
    std::uint64_t offset = 0;
    while (!data.empty()) {
        // Each write carries its own position, split into 32-bit halves: at 5 GiB (0x140000000)
        // OffsetHigh is 1 and Offset 0x40000000.
        OVERLAPPED at{};
        at.Offset = DWORD(offset & 0xFFFFFFFFU);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD written = 0;
        // WriteFile counts in 32 bits, so a call is given at most 1 GiB; 2.5 GiB takes at least
        // three calls.
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), 1U << 30));
        if (!::WriteFile(file, data.data(), chunk, &written, &at) || written == 0)
            return false;
        data.remove_prefix(written);
        offset += written;
    }
    return true;
}

bool cutAt(HANDLE file, std::size_t keep) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(keep);
    // SetEndOfFile cuts at the file pointer, which must therefore be moved to `keep` first.
    return ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

bool overwrite(HANDLE file, std::string_view contents, std::size_t keep, std::string& why) {
    const FileAccess access = win::accessOfHandle(file, true);
    if (access.kind != FileAccess::Kind::Regular || access.owner != FileAccess::Owner::User)
        return failed(why, "not a file of the user's own", ERROR_ACCESS_DENIED);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return failed(why, "cannot examine the file", ::GetLastError());
    if (static_cast<std::uint64_t>(size.QuadPart) < contents.size() || keep > contents.size())
        return failed(why, "the file would grow", ERROR_FILE_TOO_LARGE);
    if (!writeAllAt(file, contents))
        return failed(why, "cannot write", ::GetLastError());
    // The new bytes are flushed while the file still has its old length; only then may the cut
    // follow.
    if (!::FlushFileBuffers(file))
        return failed(why, "cannot flush", ::GetLastError());
    if (!cutAt(file, keep))
        return failed(why, "cannot shorten", ::GetLastError());
    if (!::FlushFileBuffers(file))
        return failed(why, "cannot flush", ::GetLastError());
    return true;
}

} // namespace

// The file is opened as itself, a link included (and then refused), and held so that nobody
// writes it meanwhile.
bool overwriteInPlace(const std::string& path, std::string_view contents, std::size_t keep,
                      std::string& why) {
    HANDLE file =
        ::CreateFileW(win::wide(path).c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(why, "cannot open the file", ::GetLastError());
    const bool written = overwrite(file, contents, keep, why);
    ::CloseHandle(file);
    return written;
}

} // namespace kestal::sys
