#include "service/network_loader.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace kestal {
namespace {

void reportUnusable(const char* why) {
    std::fprintf(stderr,
                 "kestal: the network module %s cannot be used (%s); no request can be "
                 "sent.\n",
                 network::ModuleFileName, why);
}

// The module is found by the loader's search path: in the build tree through the run path
// of the build, once installed through the program's run path ($ORIGIN-relative).
const network::Functions* load() {
    void* const handle = ::dlopen(network::ModuleFileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        reportUnusable(::dlerror());
        return nullptr;
    }
    void* const symbol = ::dlsym(handle, network::EntryPointName);
    network::EntryPoint entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    const network::Functions* const functions = entry ? entry() : nullptr;
    if (functions == nullptr || functions->interfaceVersion != network::InterfaceVersion) {
        reportUnusable("not the module of this build");
        return nullptr;
    }
    functions->initialise();
    return functions;
}

// Joined when the program ends, so that a load under way never meets the program's exit.
struct PreloadThread {
    std::thread thread;
    PreloadThread() = default;
    PreloadThread(const PreloadThread&) = delete;
    PreloadThread& operator=(const PreloadThread&) = delete;
    ~PreloadThread() {
        if (thread.joinable())
            thread.join();
    }
};

} // namespace

const network::Functions* NetworkModule() {
    static const network::Functions* const functions = load();
    return functions;
}

void PreloadNetworkModule() {
    static PreloadThread preload;
    static std::once_flag started;
    std::call_once(started, [] { preload.thread = std::thread([] { NetworkModule(); }); });
}

} // namespace kestal
