/*
 * Runs each piece of work on its own thread and gives it a shared flag, set as its last step, so
 * that finished threads can be joined without waiting for running ones.
 */
#include "support/connection_threads.h"

#include <atomic>

namespace kestal::test::detail {

void ConnectionThreads::start(std::function<void()> work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    reapFinished();
    entries_.push_back({std::thread([work = std::move(work), done] {
                            work();
                            done->store(true);
                        }),
                        done});
}

void ConnectionThreads::joinAll() {
    std::list<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries.swap(entries_);
    }
    // Joined outside the lock, so that waiting for slow work does not block start().
    for (Entry& entry : entries)
        entry.thread.join();
}

// The caller must hold mutex_.
void ConnectionThreads::reapFinished() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kestal::test::detail
