#include "libcurl_loaded.h"

#include <windows.h>

// The handle of a loaded module, without a reference taken: nothing to give back.
bool libcurlLoaded() {
    return ::GetModuleHandleW(L"libcurl.dll") != nullptr;
}
