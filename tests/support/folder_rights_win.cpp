#include "support/folder_rights.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <aclapi.h>
#include <sddl.h>

namespace kestal::test {
namespace {

// A protected access list of the given entries alone, set on `folder`.
bool setAccessList(const QString& folder, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    std::wstring name = QDir::toNativeSeparators(folder).toStdWString();
    const bool set =
        ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

} // namespace

// Its owner may read it, list it, enter it and change its list again (OW: the owner's rights).
bool makeFolderUnwritable(const QString& folder) {
    return setAccessList(folder, L"D:P(A;OICI;FRFX;;;OW)(A;;RCWD;;;OW)");
}

void makeFolderWritable(const QString& folder) {
    setAccessList(folder, L"D:P(A;OICI;FA;;;OW)");
}

// Asked of the system: a file made in such a folder.
const char* folderRightsDoNotBind() {
    QTemporaryDir probe;
    const QString folder = probe.filePath("unwritable");
    if (!QDir().mkdir(folder) || !makeFolderUnwritable(folder))
        return "the system keeps no access list on this folder";
    QFile file(folder + "/probe");
    const bool written = file.open(QIODevice::WriteOnly);
    file.close();
    QFile::remove(folder + "/probe");
    makeFolderWritable(folder);
    return written ? "the folder's access list does not bind this user (under Wine, files are "
                     "checked by their Unix modes, which do not bind root)"
                   : nullptr;
}

} // namespace kestal::test
