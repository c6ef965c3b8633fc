#pragma once

#include "service/transport/network_module.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kestal {

// The network module as one load gives it: its functions, or why there are none.
struct LoadedModule {
    const network::Functions* functions = nullptr;
    std::string failure;
};

// One load of the network module, run on a thread of its own and waited for with a bound:
// a module on a file system that stalls must neither freeze the window that asks for it nor
// hold the program's exit.
class ModuleLoad {
public:
    explicit ModuleLoad(std::function<LoadedModule()> open);
    ~ModuleLoad(); // waits for the load: its thread must not outlive what it uses
    ModuleLoad(const ModuleLoad&) = delete;
    ModuleLoad& operator=(const ModuleLoad&) = delete;

    // Starts the load unless it has started; returns at once.
    void start();
    // The module, once loaded; starts the load and waits up to `wait` for it. A load still
    // under way gives no module, with a failure that says so, and is not waited for by the
    // later calls.
    LoadedModule get(std::chrono::milliseconds wait);
    // Whether no load is under way, waiting up to `wait` for one to end.
    bool settled(std::chrono::milliseconds wait);
    // Waits for the thread of a load, however long it takes.
    void join();

private:
    std::function<LoadedModule()> open_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool started_ = false;
    bool done_ = false;
    bool givenUp_ = false;
    LoadedModule module_;
    std::thread thread_;
};

} // namespace kestal
