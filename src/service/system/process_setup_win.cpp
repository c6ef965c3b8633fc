#include "service/system/process_setup.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <shobjidl.h>

namespace kestal::sys {

void restrictLibrarySearch() {
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Also for the libraries loaded by name with the older rules.
    ::SetDllDirectoryW(L"");
}

void useParentConsole() {
    const bool sent = ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (!sent && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // NOLINTNEXTLINE(cert-err33-c): without the console the program writes nothing, as before
        std::freopen("CONOUT$", "w", stdout);
        // NOLINTNEXTLINE(cert-err33-c): without the console the program writes nothing, as before
        std::freopen("CONOUT$", "w", stderr);
    } else if (sent) {
        // Qt writes its log to the debugger unless told that standard error goes somewhere.
        ::_putenv_s("QT_FORCE_STDERR_LOGGING", "1");
    }
}

void declareApplicationId(const wchar_t* id) {
    ::SetCurrentProcessExplicitAppUserModelID(id);
}

} // namespace kestal::sys
