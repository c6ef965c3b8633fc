#include "service/system/process_setup.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <shobjidl.h>

namespace kestal::sys {

void restrictLibrarySearch() {
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Also for the libraries loaded by name with the older rules.
    ::SetDllDirectoryW(L"");
}

void declareApplicationId(const wchar_t* id) {
    ::SetCurrentProcessExplicitAppUserModelID(id);
}

} // namespace kestal::sys
