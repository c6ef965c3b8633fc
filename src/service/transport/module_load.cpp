/*
 * Runs the given open function at most once, on a thread of its own, and hands its result to
 * callers that wait with a bound. One mutex guards the flags, the result and the thread handle,
 * but it is not held while the open function runs, so a stalled load cannot block a bounded wait.
 */
#include "service/transport/module_load.h"

namespace kestal {

ModuleLoad::ModuleLoad(std::function<LoadedModule()> open) : open_(std::move(open)) {}

ModuleLoad::~ModuleLoad() {
    join();
}

void ModuleLoad::start() {
    const std::lock_guard lock(mutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] {
        LoadedModule module = open_();
        const std::lock_guard done(mutex_);
        module_ = std::move(module);
        done_ = true;
        ended_.notify_all();
    });
}

LoadedModule ModuleLoad::get(std::chrono::milliseconds wait) {
    start();
    std::unique_lock lock(mutex_);
    // A load that outlasted one wait is not waited for again: it hangs.
    if (!ended_.wait_for(lock, givenUp_ ? std::chrono::milliseconds(0) : wait,
                         [this] { return done_; })) {
        // Later calls wait 0 ms, yet still get the module if the load has ended meanwhile.
        givenUp_ = true;
        return {nullptr, "the network module is still loading after " +
                             std::to_string(wait.count()) + " ms"};
    }
    return module_;
}

bool ModuleLoad::settled(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, wait, [this] { return !started_ || done_; });
}

void ModuleLoad::join() {
    // Joining happens outside the lock, because the load's thread needs the mutex to store its
    // result.
    std::thread thread;
    {
        const std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    if (thread.joinable())
        thread.join();
}

} // namespace kestal
