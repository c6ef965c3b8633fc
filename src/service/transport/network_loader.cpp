#include "service/transport/network_loader.h"

#include "service/log_categories.h"
#include "service/system/environment.h"
#include "service/transport/network_module_open.h"

#include <QThreadPool>
#include <atomic>
#include <functional>
#include <list>
#include <mutex>

namespace kestal {
namespace {

struct LoadedModule {
    const network::Functions* functions = nullptr;
    std::string failure;
};

// The program's folder, where the module's place is derived from. The preload takes it on the
// main thread, while the application object lives (its load may still run while the object
// goes at exit); a program that never preloads takes it at its first request.
std::string programFolder() {
    static std::string folder;
    static std::once_flag taken;
    std::call_once(taken, [] { folder = currentProgramFolder(); });
    return folder;
}

// The module that `openModule` gives, set up for use; why none can be used is said once.
LoadedModule open(const std::function<const network::Functions*(std::string&)>& openModule) {
    // libcurl would write the TLS secrets of every exchange to the file this names, the
    // customer's password with them, and a web browser started for an update would too.
    sys::removeEnvironmentVariable("SSLKEYLOGFILE");
    // libcrypto and libcurl read their variables when they are set up.
    const std::shared_lock readsTheEnvironment(sys::environmentLock());
    LoadedModule module;
    module.functions = openModule(module.failure);
    if (module.functions == nullptr) {
        qCWarning(lcModule).noquote()
            << "the network module cannot be used:" << QString::fromStdString(module.failure)
            << "- no request can be sent";
        return module;
    }
    module.functions->initialise();
    qCInfo(lcModule) << "network module loaded";
    return module;
}

LoadedModule open() {
    return open([](std::string& failure) { return openNetworkModule(programFolder(), failure); });
}

// Loaded once, by whoever comes first; the others wait for that load to end.
const LoadedModule& loaded() {
    static const LoadedModule module = open();
    return module;
}

std::atomic<const LoadedModule*> replacement{nullptr};
// From the preload's start to the end of its load.
std::atomic<bool> preloading{false};

const LoadedModule& current() {
    if (const LoadedModule* replaced = replacement.load(std::memory_order_acquire))
        return *replaced;
    return loaded();
}

} // namespace

const network::Functions* networkModule() {
    return current().functions;
}

std::string networkModuleFailure() {
    return current().failure;
}

void preloadNetworkModule() {
    static std::once_flag started;
    // Qt's pool is waited for when the application object goes, so a load under way never
    // meets the exit handlers (libcrypto registers its own clean-up there).
    std::call_once(started, [] {
        programFolder();
        preloading = true;
        QThreadPool::globalInstance()->start([] {
            loaded();
            preloading = false;
        });
    });
}

bool networkModuleLoading() {
    return preloading.load();
}

void useNetworkModuleFrom(const std::string& path) {
    const LoadedModule module =
        open([&path](std::string& failure) { return loadNetworkModuleFrom(path, failure); });
    replaceNetworkModule(module.functions, module.failure);
}

void replaceNetworkModule(const network::Functions* functions, const std::string& failure) {
    // Kept for the rest of the run: a worker may still hold the table it was given.
    static std::mutex mutex;
    static std::list<LoadedModule> kept;
    const std::lock_guard lock(mutex);
    kept.push_back(LoadedModule{functions, failure});
    replacement.store(&kept.back(), std::memory_order_release);
}

} // namespace kestal
