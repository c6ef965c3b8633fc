// Runs one program with KESTAL_EXIT_AFTER_FIRST_PAINT set and prints, on one line, the time
// from just before its start to its first painted frame, its peak resident memory up to
// that frame, the processor time it used up to that frame, and its peak resident memory over
// its whole run (which includes whatever it does after the first frame, and its exit):
//   bench_startup_launch <program> [arguments...]
//   -> "first_paint_ms=<ms> peak_rss_kb=<kB> cpu_ms=<ms> run_peak_rss_kb=<kB>"
// The program reports the monotonic clock, its memory and its processor time at its first
// paint; both sides read the same system-wide clock.
#include "child_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const long long start = monotonicNs();
    const ChildRun run = runChild(argv + 1);
    const std::string& output = run.output;
    if (!run.exitedCleanly) {
        std::fprintf(stderr, "%s did not exit cleanly\n", argv[1]);
        return 1;
    }
    const char* const clockTag = "first-paint-monotonic-ns ";
    const char* const memoryTag = "first-paint-peak-rss-kb ";
    const char* const cpuTag = "first-paint-cpu-us ";
    const std::size_t clockAt = output.find(clockTag);
    const std::size_t memoryAt = output.find(memoryTag);
    if (clockAt == std::string::npos) {
        std::fprintf(stderr, "%s reported no first paint\n", argv[1]);
        return 1;
    }
    const long long painted = std::atoll(output.c_str() + clockAt + std::strlen(clockTag));
    // A program built before the hook reported its memory: its whole run stands in.
    const long paintedKb = memoryAt == std::string::npos
                               ? run.peakRssKb
                               : std::atol(output.c_str() + memoryAt + std::strlen(memoryTag));
    // Older builds report no processor time either: their whole run stands in.
    const std::size_t cpuAt = output.find(cpuTag);
    const double cpuMs =
        cpuAt == std::string::npos
            ? run.cpuMs
            : static_cast<double>(std::atoll(output.c_str() + cpuAt + std::strlen(cpuTag))) / 1e3;
    std::printf("first_paint_ms=%.1f peak_rss_kb=%ld cpu_ms=%.1f run_peak_rss_kb=%ld\n",
                (painted - start) / 1e6, paintedKb, cpuMs, run.peakRssKb);
    return 0;
}
