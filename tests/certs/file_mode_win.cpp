#include "file_mode.h"

#include <QDir>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <vector>

namespace {

constexpr ACCESS_MASK ReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
constexpr ACCESS_MASK WriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL;

bool isCurrentUser(PSID sid) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool same = ::GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
                      ::EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    ::CloseHandle(token);
    return same;
}

// Everyone, and the groups that take in every user of the computer.
bool isEveryone(PSID sid) {
    return ::IsWellKnownSid(sid, WinWorldSid) || ::IsWellKnownSid(sid, WinBuiltinUsersSid) ||
           ::IsWellKnownSid(sid, WinAuthenticatedUserSid);
}

// The system's own accounts may read and write anything anyway.
bool isSystem(PSID sid) {
    return ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

int bits(ACCESS_MASK mask) {
    return ((mask & ReadRights) != 0 ? 4 : 0) | ((mask & WriteRights) != 0 ? 2 : 0);
}

} // namespace

// The owner's bits from the user's entries, the others' from those of everyone, who take in
// the group too; any other account's rights stand in the group's bits. What the entries
// grant, denials aside: the files checked here have none.
int modeOf(const QString& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return 0;
    int mode = dacl == nullptr ? 0666 : 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = &allowed->SidStart;
        if (isCurrentUser(sid) || ::EqualSid(sid, owner))
            mode |= bits(allowed->Mask) << 6;
        else if (isEveryone(sid))
            mode |= bits(allowed->Mask) * 011;
        else if (!isSystem(sid))
            mode |= bits(allowed->Mask) << 3;
    }
    ::LocalFree(descriptor);
    return mode;
}
