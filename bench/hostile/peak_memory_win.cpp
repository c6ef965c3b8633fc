/*
 * Opens the process just long enough to read its memory counters, then turns bytes into kB; a
 * failed open or read gives -1.
 */
#include "peak_memory.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <psapi.h>

long peakRssKbOf(qint64 pid) {
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid));
    if (process == nullptr)
        return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    const bool read = ::GetProcessMemoryInfo(process, &counters, sizeof counters);
    ::CloseHandle(process);
    return read ? long(counters.PeakWorkingSetSize / 1024) : -1;
}
