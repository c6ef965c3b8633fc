#include "service/transport/network_loader.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestal {
namespace {

void reportUnusable(const char* why) {
    std::fprintf(stderr,
                 "kestal: the network module %s cannot be used (%s); no request can be "
                 "sent.\n",
                 network::ModuleFileName, why);
}

// The directories the program's own libraries are searched in: its run path (in a build
// tree the build's module folder, once installed a folder relative to the program) first.
std::vector<std::string> searchDirectories() {
    void* const program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (program == nullptr || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
        static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
    if (!info)
        return {};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
        ::dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0)
        return {};
    std::vector<std::string> directories;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        directories.emplace_back(info->dls_serpath[i].dls_name);
    return directories;
}

// The module is looked for along the program's own search path, each place by its whole
// name: a bare name would be searched for along the path of whoever calls dlopen, which is
// not the program under a sanitizer that intercepts dlopen.
void* openModule() {
    for (const std::string& directory : searchDirectories()) {
        const std::string path = directory + "/" + network::ModuleFileName;
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return ::dlopen(network::ModuleFileName, RTLD_NOW | RTLD_LOCAL);
}

const network::Functions* load() {
    void* const handle = openModule();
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

const network::Functions* networkModule() {
    static const network::Functions* const functions = load();
    return functions;
}

void preloadNetworkModule() {
    static std::once_flag started;
    std::call_once(started, [] {
        preloadThread().thread = std::thread([] { networkModule(); });
        qAddPostRoutine(&joinPreload);
    });
}

} // namespace kestal
