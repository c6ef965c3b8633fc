#include "service/system/win_security.h"

#include "service/system/win_text.h"

#include <vector>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <sddl.h>

namespace kestal::sys::win {
namespace {

// The token user of a process token, in its text form; empty when it cannot be read.
std::string tokenUserSid(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* text = nullptr;
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::string sid = utf8(text);
    ::LocalFree(text);
    return sid;
}

std::string sidOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::string sid = tokenUserSid(token);
    ::CloseHandle(token);
    return sid;
}

} // namespace

void LocalFreeDeleter::operator()(void* memory) const {
    ::LocalFree(memory);
}

const std::string& currentUserSid() {
    static const std::string sid = sidOfProcess(::GetCurrentProcess());
    return sid;
}

bool isSystemSid(const void* sid) {
    auto* id = const_cast<PSID>(sid);
    if (::IsWellKnownSid(id, WinLocalSystemSid) ||
        ::IsWellKnownSid(id, WinBuiltinAdministratorsSid))
        return true;
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(id, &text))
        return false;
    // The installer service: NT SERVICE\TrustedInstaller.
    const bool installer = std::wstring_view(text) ==
                           L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    ::LocalFree(text);
    return installer;
}

bool processOfCurrentUser(unsigned long processId) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return false;
    const std::string sid = sidOfProcess(process);
    ::CloseHandle(process);
    return !sid.empty() && sid == currentUserSid();
}

SecurityDescriptor privateSecurityDescriptor(bool folder) {
    const std::string& user = currentUserSid();
    if (user.empty())
        return nullptr;
    // P: protected from the parent's; OICI: inherited by the files and folders made inside.
    const char* inherit = folder ? "OICI" : "";
    const std::string sddl = "D:P(A;" + std::string(inherit) + ";FA;;;" + user + ")(A;" + inherit +
                             ";FA;;;SY)(A;" + inherit + ";FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(wide(sddl).c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return nullptr;
    return SecurityDescriptor(descriptor);
}

} // namespace kestal::sys::win
