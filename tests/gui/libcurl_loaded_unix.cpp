#include "libcurl_loaded.h"

#include <dlfcn.h>

bool libcurlLoaded() {
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}
