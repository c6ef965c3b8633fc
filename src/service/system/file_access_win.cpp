/*
 * Judges files and folders by their owner and access list, and makes folders private by giving
 * them a list of their own. Both path queries open the entry and go through `accessOfHandle`,
 * which takes kind, owner and list from that one handle, so that they all speak of the same
 * object. `readAccessList` turns the list into `writers` and `privateToOwner`. An entry that
 * cannot be examined keeps the defaults (missing, writable by everyone) and carries an error text.
 * `makePrivateToOwner` checks its result through the same reading.
 */
#include "service/system/file_access.h"
#include "service/system/win_security.h"
#include "service/system/win_text.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

namespace kestal::sys {
namespace {

// What lets someone change a file or what a folder holds.
constexpr ACCESS_MASK WriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                    DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::string sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return {};
    // Copied first, because the system allocated `text` and it is freed next.
    std::string value = win::utf8(text);
    ::LocalFree(text);
    return value;
}

// Groups that take in every user of the computer.
bool isEveryoneSid(PSID sid) {
    return ::IsWellKnownSid(sid, WinWorldSid) || ::IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
           ::IsWellKnownSid(sid, WinBuiltinUsersSid) || ::IsWellKnownSid(sid, WinInteractiveSid);
}

// Whether `sid` is one of those an access list may admit without letting anyone else in:
// the owner, the user, the system's own accounts, and the owner as a placeholder.
bool isTrusted(PSID sid, PSID owner) {
    return ::EqualSid(sid, owner) || sidText(sid) == win::currentUserSid() ||
           win::isSystemSid(sid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid);
}

FileAccess::Owner ownerOf(PSID owner) {
    // The user is asked about first: when the program runs under a system account, its own files
    // count as User, not System.
    if (sidText(owner) == win::currentUserSid())
        return FileAccess::Owner::User;
    return win::isSystemSid(owner) ? FileAccess::Owner::System : FileAccess::Owner::Other;
}

// Who besides the owner may write, and whether anyone else has any right at all, as the
// access list grants them (a list that denies comes before; a grant is what lets one in).
void readAccessList(const ACL* dacl, PSID owner, FileAccess& access) {
    // Starts from the strictest answer, which each grant to someone else can only loosen. A list
    // with no entries grants nothing and leaves it so, unlike a null list.
    access.writers = FileAccess::Writers::OwnerOnly;
    access.privateToOwner = true;
    if (dacl == nullptr) { // no list at all: everyone may do anything
        access.writers = FileAccess::Writers::Everyone;
        access.privateToOwner = false;
        return;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(dacl), i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An inherit-only entry is meant for what the folder will hold and gives no right on the
        // folder itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // `SidStart` is only the first word of the SID, which runs on inside the entry past the
        // end of the structure.
        PSID sid = &allowed->SidStart;
        if (allowed->Mask == 0 || isTrusted(sid, owner))
            continue;
        // Any right at all ends privacy, but only a write right goes on to change `writers`. A
        // read grant to Users followed by a DELETE grant to one other account gives
        // `privateToOwner` false and OtherGroup.
        access.privateToOwner = false;
        if ((allowed->Mask & WriteRights) == 0)
            continue;
        // Everyone is final: a later grant to a single account does not lower it. OtherGroup
        // stands here for any other account, a single user's too, and OwnersGroup is not used.
        if (isEveryoneSid(sid))
            access.writers = FileAccess::Writers::Everyone;
        else if (access.writers != FileAccess::Writers::Everyone)
            access.writers = FileAccess::Writers::OtherGroup;
    }
}

FileAccess accessOf(const std::string& path, bool followLinks) {
    // CreateFile opens a folder only with backup semantics. The reparse flag opens a link itself
    // instead of what it leads to.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Asks only for the security information and the attributes, and shares everything, so as not
    // to get in the way of others who have the file open.
    HANDLE file = ::CreateFileW(win::wide(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FileAccess access;
        access.error = win::errorText(::GetLastError());
        return access;
    }
    FileAccess access = win::accessOfHandle(file, !followLinks);
    ::CloseHandle(file);
    return access;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

// The handle stays the caller's to close. It needs the right to read the access list
// (READ_CONTROL) as well as the attributes.
FileAccess win::accessOfHandle(void* file, bool linkIsOther) {
    FileAccess access;
    BY_HANDLE_FILE_INFORMATION information{};
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::GetFileInformationByHandle(file, &information) ||
        ::GetSecurityInfo(file, SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                          &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        access.error = win::errorText(::GetLastError());
        return access;
    }
    const DWORD attributes = information.dwFileAttributes;
    // The link test comes first: a link to a folder carries the directory attribute too, and would
    // otherwise pass for a folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && linkIsOther)
        access.kind = FileAccess::Kind::Other;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        access.kind = FileAccess::Kind::Folder;
    else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        access.kind = FileAccess::Kind::Other;
    else
        access.kind = FileAccess::Kind::Regular;
    // `owner` and `dacl` point into `descriptor`, so both are used before it is freed.
    access.owner = ownerOf(owner);
    readAccessList(dacl, owner, access);
    ::LocalFree(descriptor);
    return access;
}

FileAccess fileAccess(const std::string& path) {
    return accessOf(path, true);
}

FileAccess fileAccessOfLink(const std::string& path) {
    return accessOf(path, false);
}

bool makeFolder(const std::string& path) {
    const std::wstring name = win::wide(path);
    const win::SecurityDescriptor descriptor = win::privateSecurityDescriptor(true);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    // A folder that was there already keeps the access list it has; the private one is given only
    // at creation.
    return (descriptor && ::CreateDirectoryW(name.c_str(), &attributes)) || isFolder(name);
}

bool makePrivateToOwner(const std::string& folder, std::string& why) {
    const win::SecurityDescriptor descriptor = win::privateSecurityDescriptor(true);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!descriptor ||
        !::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted)) {
        why = win::errorText(::GetLastError());
        return false;
    }
    std::wstring name = win::wide(folder);
    // The protected flag cuts the folder off from its parent; without it the parent's inheritable
    // entries would be added to the new list. Owner and group are passed as null and stay as they
    // are.
    const DWORD result =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr);
    if (result != ERROR_SUCCESS) {
        why = win::errorText(result);
        return false;
    }
    // Read back: a system may say yes to a list it does not keep as given (Wine 8 keeps a
    // file's rights as its Unix mode).
    if (!accessOf(folder, false).privateToOwner) {
        why = "others keep rights on it whatever its access list says";
        return false;
    }
    return true;
}

std::string resolvedPath(const std::string& path) {
    // Opened without the reparse flag, so the handle is the target's, and the name asked of it
    // below has the links resolved.
    HANDLE file = ::CreateFileW(win::wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetFinalPathNameByHandleW(file, buffer, DWORD(std::size(buffer)),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(file);
    // On success the length leaves out the closing NUL. When the buffer is too small it is the
    // size needed, so with room for 1040 characters a result of 1040 or more means that no usable
    // name was written.
    if (length == 0 || length >= std::size(buffer))
        return path;
    std::wstring_view resolved(buffer, length);
    // For example, `\\?\C:\data\a` loses its first four characters here and leaves the loop below
    // as `C:/data/a`.
    if (resolved.starts_with(L"\\\\?\\"))
        resolved.remove_prefix(4);
    std::string text = win::utf8(resolved);
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

} // namespace kestal::sys
