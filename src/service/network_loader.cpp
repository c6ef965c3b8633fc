#include "service/network_loader.h"

#include <QCoreApplication>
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

// A load under way must never meet the program's exit: libcrypto's set-up registers its own
// clean-up to run at exit, which would then tear down what the load is still setting up. So
// the thread is joined when the application object goes, before the exit handlers run, and
// otherwise (a program without one) when this object goes.
struct PreloadThread {
    std::thread thread;
    PreloadThread() = default;
    PreloadThread(const PreloadThread&) = delete;
    PreloadThread& operator=(const PreloadThread&) = delete;
    ~PreloadThread() { join(); }
    void join() {
        if (thread.joinable())
            thread.join();
    }
};

PreloadThread& preloadThread() {
    static PreloadThread preload;
    return preload;
}

void joinPreload() {
    preloadThread().join();
}

} // namespace

const network::Functions* NetworkModule() {
    static const network::Functions* const functions = load();
    return functions;
}

void PreloadNetworkModule() {
    static std::once_flag started;
    std::call_once(started, [] {
        preloadThread().thread = std::thread([] { NetworkModule(); });
        qAddPostRoutine(&joinPreload);
    });
}

} // namespace kestal
