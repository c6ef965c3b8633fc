/*
 * Asks Windows for the process's peak working set and its kernel and user times; a query that
 * fails leaves its figure at zero.
 */
#include "service/system/process_usage.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <psapi.h>

namespace kestal::sys {
namespace {

long long microseconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // FILETIME counts steps of 100 nanoseconds, so ten of them make a microsecond: 25000000
    // becomes 2500000.
    return static_cast<long long>(value.QuadPart / 10);
}

} // namespace

ProcessUsage processUsage() {
    ProcessUsage usage;
    PROCESS_MEMORY_COUNTERS memory{};
    if (::K32GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory))
        usage.peakResidentKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    FILETIME created, exited, kernel, user;
    if (::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        usage.cpuMicroseconds = microseconds(kernel) + microseconds(user);
    return usage;
}

} // namespace kestal::sys
