#pragma once

#include <atomic>
#include <chrono>
#include <optional>

namespace kestal {

// The kinds of work that a visit's time is split into (bench/visit).
enum class Work {
    Transport, // inside a request, on whichever thread sends it
    HandOver,  // a worker's step running on the main thread while the worker waits
    MenuBuild, // building the topic menu
    Animation, // the specified animations: icons growing, loader frames, fades
    DiskWrite, // a file written through to the disk, as the settings store must
    Paint,     // the window's deferred repaints (marked from outside, by bench/visit)
};
inline constexpr int WorkKinds = 6;

// Receives, from any thread, the time spent in one piece of work, without the time of the
// pieces of work nested in it on the same thread.
class WorkMeter {
public:
    virtual ~WorkMeter() = default;
    virtual void add(Work work, std::chrono::steady_clock::time_point start,
                     std::chrono::steady_clock::time_point end,
                     std::chrono::nanoseconds exclusive) = 0;
};

// The meter that MeasuredWork reports to; none (the program's own case) unless a benchmark
// installs one while no measured work runs.
inline std::atomic<WorkMeter*> InstalledWorkMeter{nullptr};

// Measures the scope it lives in as one piece of `work` when a meter is installed. Without
// one it reads one pointer and does nothing else, so it can stay in the program.
class MeasuredWork {
public:
    explicit MeasuredWork(Work work) noexcept
        : meter_(InstalledWorkMeter.load(std::memory_order_relaxed)), work_(work) {
        if (meter_ != nullptr)
            begin();
    }
    ~MeasuredWork() {
        if (meter_ != nullptr)
            end();
    }
    MeasuredWork(const MeasuredWork&) = delete;
    MeasuredWork& operator=(const MeasuredWork&) = delete;

    // The kind of the innermost work measured on this thread now, if any.
    static std::optional<Work> innermost() noexcept;

private:
    void begin() noexcept;
    void end() noexcept;

    WorkMeter* meter_;
    Work work_;
    MeasuredWork* outer_ = nullptr;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point resumed_{};
    std::chrono::nanoseconds spent_{0};
};

} // namespace kestal
