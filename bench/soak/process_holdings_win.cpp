#include "process_holdings.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <psapi.h>
#include <tlhelp32.h>

namespace {

// A thread's name as Qt gives it (SetThreadDescription, Windows 10 1607 and later), looked up
// at run time so that the benchmark starts where it is missing.
QString threadName(DWORD id) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    QString name;
    wchar_t* text = nullptr;
    if (thread != nullptr && describe != nullptr && SUCCEEDED(describe(thread, &text))) {
        name = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    if (thread != nullptr)
        ::CloseHandle(thread);
    return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
}

} // namespace

Holdings holdings() {
    Holdings now;
    // Counted before the snapshot below adds a handle of its own.
    DWORD handles = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &handles))
        now.descriptors[QStringLiteral("handle")] = int(handles);
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return now;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
            ++now.threads[threadName(entry.th32ThreadID)];
    }
    ::CloseHandle(snapshot);
    return now;
}

double residentMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return double(counters.WorkingSetSize) / (1024.0 * 1024.0);
}
