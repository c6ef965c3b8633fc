#include "support/access_list_win.h"

#include <QDir>
#include <QTemporaryDir>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

namespace kestal::test::win {
namespace {

constexpr ACCESS_MASK WriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                    DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::wstring nativeName(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QString textOf(PSID sid) {
    wchar_t* text = nullptr;
    if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text))
        return {};
    QString value = QString::fromWCharArray(text);
    ::LocalFree(text);
    return value;
}

AccessList listOf(PSID owner, PACL dacl, PSECURITY_DESCRIPTOR descriptor) {
    AccessList list;
    list.read = true;
    list.owner = textOf(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.isProtected = (control & SE_DACL_PROTECTED) != 0;
    list.present = dacl != nullptr;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE)
            continue;
        // Both kinds of entry have the same layout.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        list.entries.push_back(
            {textOf(&allowed->SidStart), allowed->Mask, header->AceType == ACCESS_ALLOWED_ACE_TYPE,
             (header->AceFlags & INHERIT_ONLY_ACE) != 0, (header->AceFlags & INHERITED_ACE) != 0});
    }
    ::LocalFree(descriptor);
    return list;
}

} // namespace

QString currentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    return read ? textOf(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) : QString();
}

QStringList AccessList::admitted() const {
    if (!present)
        return {Everyone};
    QStringList who;
    for (const AccessEntry& entry : entries)
        if (entry.allows && !entry.inheritOnly && entry.rights != 0 && !who.contains(entry.account))
            who << entry.account;
    return who;
}

bool AccessList::writableBy(const QString& account) const {
    if (!present)
        return true;
    for (const AccessEntry& entry : entries)
        if (entry.allows && !entry.inheritOnly && entry.account == account &&
            (entry.rights & WriteRights) != 0)
            return true;
    return false;
}

AccessList accessListOf(const QString& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(nativeName(path).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    return listOf(owner, dacl, descriptor);
}

AccessList accessListOfHandle(void* handle) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_KERNEL_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                          &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    return listOf(owner, dacl, descriptor);
}

bool setAccessList(const QString& path, const QString& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::wstring name = nativeName(path);
    const bool set = ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                     ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION |
                                                 ((control & SE_DACL_PROTECTED) != 0
                                                      ? PROTECTED_DACL_SECURITY_INFORMATION
                                                      : UNPROTECTED_DACL_SECURITY_INFORMATION),
                                             nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

bool setOwner(const QString& path, const QString& account) {
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidW(account.toStdWString().c_str(), &sid))
        return false;
    std::wstring name = nativeName(path);
    const bool set =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::LocalFree(sid);
    return set;
}

namespace {

// Who may write besides the user, the system and the administrators.
QStringList otherWriters(const AccessList& list) {
    QStringList writers;
    const QStringList trusted{currentUser(), System, Administrators, list.owner};
    for (const AccessEntry& entry : list.entries)
        if (entry.allows && !entry.inheritOnly && (entry.rights & WriteRights) != 0 &&
            !trusted.contains(entry.account) && !writers.contains(entry.account))
            writers << entry.account;
    if (!list.present)
        writers << Everyone;
    writers.sort();
    return writers;
}

QString describe(const AccessList& list) {
    QStringList entries;
    for (const AccessEntry& entry : list.entries)
        entries << entry.account + ":" + QString::number(entry.rights, 16);
    return "owner " + list.owner + ", " + entries.join(' ');
}

} // namespace

bool setWritersExactly(const QString& path, const QString& sddl, QString& kept) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    // The list asked for, as the one read back would show it.
    AccessList asked = listOf(nullptr, dacl, descriptor);
    asked.present = present != FALSE && dacl != nullptr;
    asked.owner = accessListOf(path).owner;
    const QStringList wanted = otherWriters(asked);
    if (!setAccessList(path, sddl))
        return false;
    const AccessList got = accessListOf(path);
    if (otherWriters(got) == wanted)
        return true;
    kept = "the system kept " + describe(got) + " for " + sddl;
    return false;
}

bool setOwnerExactly(const QString& path, const QString& account, QString& kept) {
    if (!setOwner(path, account))
        return false;
    const AccessList got = accessListOf(path);
    if (got.owner == account)
        return true;
    kept = "the system kept the owner " + got.owner + " when told " + account;
    return false;
}

bool rightsCanBeTakenAway(QString& why) {
    QTemporaryDir probe;
    const QString folder = probe.filePath("probe");
    if (!probe.isValid() || !QDir().mkdir(folder))
        return false;
    const QString user = "(A;OICI;FA;;;" + currentUser() + ")";
    setAccessList(folder, "D:P" + user + "(A;OICI;FA;;;WD)");
    setAccessList(folder, "D:P" + user + "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    const AccessList got = accessListOf(folder);
    if (!got.writableBy(Everyone) && !got.admitted().contains(Everyone))
        return true;
    why = "an access list set on a folder does not take rights away here (" + describe(got) +
          " after a list of the user, the system and the administrators)";
    return false;
}

} // namespace kestal::test::win
