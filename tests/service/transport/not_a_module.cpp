// A library in the network module's place that is no Qt plugin at all, for the loader's
// tests. Like the foreign module, it says so if it is ever loaded.
#include <QByteArray>
#include <cstdio>

__attribute__((constructor)) static void sayLoaded() {
    qputenv("KESTAL_FOREIGN_MODULE_LOADED", "1");
    std::fputs("foreign network module loaded\n", stderr);
}
