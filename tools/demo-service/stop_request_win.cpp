#include "demo-service/stop_request.h"

#include <atomic>
#include <windows.h>

namespace kestal::demo {
namespace {

HANDLE stopEvent = nullptr;
std::atomic<DWORD> stopKind{0};

// Runs on a thread of the system's own; main does the stopping.
BOOL WINAPI onConsoleControl(DWORD kind) {
    stopKind = kind;
    ::SetEvent(stopEvent);
    // For a close, the system ends the process when this returns: it waits for main.
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

std::string nameOf(DWORD kind) {
    switch (kind) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    default:
        return "console closed";
    }
}

} // namespace

void prepareForStopRequest() {
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
    // The thread's message queue, made now, so that a close sent before the wait is kept.
    MSG message;
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

// A program without a window gets a parent's QProcess::terminate as WM_CLOSE on its main
// thread's queue, so the wait watches that queue too.
std::string waitForStopRequest() {
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjects(1, &stopEvent, FALSE, INFINITE, QS_POSTMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return nameOf(stopKind);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_CLOSE || message.message == WM_QUIT)
                return "close message";
        }
    }
}

} // namespace kestal::demo
