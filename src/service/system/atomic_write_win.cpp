#include "service/system/atomic_write.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <random>
#include <windows.h>

namespace kestal::sys {
namespace {

// Letters and digits the system cannot predict, as mkstemp chooses them on Unix.
std::string uniqueLetters() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string unique;
    for (std::size_t i = 0; i < TemporaryUniqueLength; ++i)
        unique.push_back(letters[pick(random)]);
    return unique;
}

bool failed(std::string& why, const char* step, DWORD error) {
    why = std::string(step) + ": " + win::errorText(error);
    return false;
}

bool writeAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), 1U << 30));
        if (!::WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

} // namespace

// The temporary file gets an access list of its own, the user's alone from its first byte, as
// mode 0600 makes it on Unix: what its folder would hand down is not relied on (Wine hands
// down nothing, and the file came out readable by everyone). MoveFileEx replaces the file in
// one step, which a plain rename does not do on Windows.
bool writeAndReplace(const std::string& path, std::string_view marker, std::string_view contents,
                     std::string& why) {
    const win::SecurityDescriptor descriptor = win::privateSecurityDescriptor(false);
    if (!descriptor)
        return failed(why, "cannot make the file's access list", ::GetLastError());
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int tries = 0; file == INVALID_HANDLE_VALUE; ++tries) {
        temp = win::wide(path + std::string(marker) + uniqueLetters());
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || tries == 100))
            return failed(why, "cannot create a temporary file", ::GetLastError());
    }
    const char* step = nullptr;
    DWORD error = 0;
    if (!writeAll(file, contents)) {
        step = "cannot write";
        error = ::GetLastError();
    } else if (!::FlushFileBuffers(file)) {
        step = "cannot flush";
        error = ::GetLastError();
    }
    if (!::CloseHandle(file) && step == nullptr) {
        step = "cannot close";
        error = ::GetLastError();
    }
    if (step == nullptr && !::MoveFileExW(temp.c_str(), win::wide(path).c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        step = "cannot replace the file";
        error = ::GetLastError();
    }
    if (step == nullptr)
        return true;
    ::DeleteFileW(temp.c_str());
    return failed(why, step, error);
}

} // namespace kestal::sys
