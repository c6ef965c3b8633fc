// Stand-ins for a network module of another build, for the loader's tests. Built twice: with
// an identity that is not this build's, and (KESTAL_NO_IDENTITY) without any. Their table
// must never be asked for; if it is, the test sees it in the environment variable below.
// Loaded at all, they say so on standard error, which the packaging test watches for.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void sayLoaded() {
    std::fputs("foreign network module loaded\n", stderr);
}

extern "C" {

#ifndef KESTAL_NO_IDENTITY
__attribute__((visibility("default"))) const char* kestal_network_build_identity() {
    return "another build";
}
#endif

__attribute__((visibility("default"))) const void* kestal_network_functions() {
    ::setenv("KESTAL_FOREIGN_MODULE_CALLED", "1", 1);
    return nullptr;
}
}
