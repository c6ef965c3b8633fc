// Windows writes no dump of a program on its own (Windows Error Reporting's local dumps are the
// machine's policy, set by its administrators); what reaches a process's memory from outside
// is what its access list grants. Other processes of the user get what the user needs of a
// running program: to wait for it, to ask its name and to end it, nothing of its memory, its
// threads or its handles. A debugger of an administrator's passes any list, as root's does
// on Linux.
#include "service/system/process_privacy.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

namespace kestal::sys {
namespace {

// SYNCHRONIZE, PROCESS_QUERY_LIMITED_INFORMATION and PROCESS_TERMINATE.
constexpr const char* UserRights = "0x00101001";

} // namespace

bool keepMemoryPrivate() {
    const std::string& user = win::currentUserSid();
    if (user.empty())
        return false;
    // P: the list is the process's own, not what its token's default would give. OW, the
    // owner's rights: without it the owner, the user, may always change the list back.
    const std::string rights = std::string(UserRights);
    const std::string sddl =
        "D:P(A;;" + rights + ";;;" + user + ")(A;;" + rights + ";;;OW)(A;;GA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            win::wide(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const win::SecurityDescriptor held(descriptor);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present)
        return false;
    return ::SetSecurityInfo(::GetCurrentProcess(), SE_KERNEL_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

} // namespace kestal::sys
