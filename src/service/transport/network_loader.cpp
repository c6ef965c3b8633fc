#include "service/transport/network_loader.h"

#include "service/log_categories.h"
#include "service/transport/module_load.h"
#include "service/transport/network_module_open.h"

#include <QCoreApplication>
#include <atomic>
#include <list>
#include <mutex>

namespace kestal {
namespace {

// How long a request waits for the module to load: as long as it would wait for a server.
constexpr std::chrono::milliseconds LoadWait{11000};

LoadedModule open() {
    LoadedModule module;
    module.functions = openNetworkModule(module.failure);
    if (module.functions == nullptr)
        return module;
    module.functions->initialise();
    qCInfo(lcModule) << "network module loaded";
    return module;
}

ModuleLoad& moduleLoad() {
    static ModuleLoad load(open);
    return load;
}

// A load under way must never meet the program's exit: libcrypto's set-up registers its own
// clean-up to run at exit, which would then tear down what the load is still setting up. So
// its thread is joined when the application object goes, before the exit handlers run (and
// otherwise when the load object goes). The program itself asks networkModuleSettled first
// and leaves without its exit handlers when the load hangs.
void joinLoad() {
    moduleLoad().join();
}

std::atomic<const LoadedModule*> replacement{nullptr};

// The module, or why there is none; said once in the log.
LoadedModule current() {
    if (const LoadedModule* replaced = replacement.load(std::memory_order_acquire))
        return *replaced;
    preloadNetworkModule();
    LoadedModule module = moduleLoad().get(LoadWait);
    static std::once_flag reported;
    if (module.functions == nullptr) {
        std::call_once(reported, [&module] {
            qCWarning(lcModule).noquote()
                << "the network module cannot be used:" << QString::fromStdString(module.failure)
                << "- no request can be sent";
        });
    }
    return module;
}

} // namespace

const network::Functions* networkModule() {
    // Asked for every request and every digest: once loaded, a read of one pointer.
    static std::atomic<const network::Functions*> loaded{nullptr};
    if (const LoadedModule* replaced = replacement.load(std::memory_order_acquire))
        return replaced->functions;
    if (const network::Functions* functions = loaded.load(std::memory_order_acquire))
        return functions;
    const network::Functions* functions = current().functions;
    loaded.store(functions, std::memory_order_release);
    return functions;
}

std::string networkModuleFailure() {
    return current().failure;
}

void preloadNetworkModule() {
    static std::once_flag started;
    std::call_once(started, [] {
        moduleLoad().start();
        qAddPostRoutine(&joinLoad);
    });
}

bool networkModuleSettled(std::chrono::milliseconds wait) {
    return moduleLoad().settled(wait);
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
