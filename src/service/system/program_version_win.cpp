/*
 * Finds the running executable's path, loads its version resource and splits the fixed block's two
 * 32-bit words into four numbers; when a step fails, all four are zero.
 */
#include "service/system/program_version.h"

#include <vector>
#include <windows.h>

namespace kestal::sys {

std::array<int, 4> programFileVersion() {
    wchar_t program[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    // A path too long for the buffer is cut, and the length returned is then the buffer's size.
    if (length == 0 || length >= std::size(program))
        return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
    std::vector<unsigned char> resource(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size == 0 || !::GetFileVersionInfoW(program, 0, size, resource.data()) ||
        !::VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return {};
    // The high half comes first: 0x00010002 gives 1, then 2.
    return {int(HIWORD(fixed->dwFileVersionMS)), int(LOWORD(fixed->dwFileVersionMS)),
            int(HIWORD(fixed->dwFileVersionLS)), int(LOWORD(fixed->dwFileVersionLS))};
}

} // namespace kestal::sys
