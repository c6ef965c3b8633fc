// Stand-ins for a network module of another build, for the loader's tests. Built twice: with
// an identity that is not this build's, and (KESTAL_NO_IDENTITY) without any. Their table
// must never be loaded at all: if they are, their initialiser says so in the environment,
// for the loader's test, and on standard error, for the packaging test.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void sayLoaded() {
    ::setenv("KESTAL_FOREIGN_MODULE_LOADED", "1", 1);
    std::fputs("foreign network module loaded\n", stderr);
}

extern "C" {

#ifndef KESTAL_NO_IDENTITY
__attribute__((visibility("default"))) const char* kestal_network_build_identity() {
    return "another build";
}
#endif

__attribute__((visibility("default"))) const void* kestal_network_functions() {
    return nullptr;
}
}
