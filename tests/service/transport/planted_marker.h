#pragma once

// What a library planted for the loader's tests does when it is loaded, from its constructor:
// it says so in the environment, for the loader's test, on standard error, for the packaging
// test, and in the file named by KESTAL_PLANTED_MARKER, for tests that run the real program.
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void sayLoaded() {
    qputenv("KESTAL_FOREIGN_MODULE_LOADED", "1");
    std::fputs("foreign network module loaded\n", stderr);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, while the library is being loaded
    if (const char* marker = std::getenv("KESTAL_PLANTED_MARKER")) {
        if (std::FILE* file = std::fopen(marker, "w")) {
            std::fputs("planted library run\n", file);
            std::fclose(file);
        }
    }
}
