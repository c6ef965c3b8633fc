#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kestal::test::detail {

// One thread per accepted connection; finished ones are joined as new ones start, so a
// long benchmark does not pile up threads.
class ConnectionThreads {
public:
    ~ConnectionThreads() { joinAll(); }
    void start(std::function<void()> work);
    void joinAll();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();
    std::mutex mutex_;
    std::list<Entry> entries_;
};

} // namespace kestal::test::detail
