#pragma once

// Whether libcurl is in this process already, asked without loading it: dlopen's
// RTLD_NOLOAD on Unix (libcurl_loaded_unix.cpp), GetModuleHandle on Windows (_win.cpp).
bool libcurlLoaded();
