#include "child_run.h"

#include <windows.h>
// (the other headers of Windows need windows.h before them)
#include <psapi.h>

namespace {

std::wstring wide(const char* text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(std::size_t(size > 0 ? size - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

// One argument quoted as the C library of the child splits its command line again.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty())
        line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

double milliseconds(const FILETIME& time) {
    const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return double(ticks) / 1e4; // 100 ns each
}

} // namespace

ChildRun runChild(char* argv[]) {
    ChildRun run;
    std::wstring commandLine;
    for (char** argument = argv; *argument != nullptr; ++argument)
        appendQuoted(commandLine, wide(*argument));
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return run;
    // Only the write end goes to the child.
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    ::SetEnvironmentVariableW(L"KESTAL_EXIT_AFTER_FIRST_PAINT", L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(wide(argv[0]).c_str(), commandLine.data(), nullptr,
                                          nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return run;
    }
    char buffer[4096];
    for (DWORD n = 0; ::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        run.output.append(buffer, n);
    ::CloseHandle(readEnd);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    run.exitedCleanly = ::GetExitCodeProcess(process.hProcess, &status) && status == 0;
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (::GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user))
        run.cpuMs = milliseconds(kernel) + milliseconds(user);
    PROCESS_MEMORY_COUNTERS counters{};
    if (::GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
        run.peakRssKb = long(counters.PeakWorkingSetSize / 1024);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}
