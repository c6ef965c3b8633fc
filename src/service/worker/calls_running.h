#pragma once

#include "service/worker/call_thread.h"
#include "service/worker/off_main_thread.h"

// Whether a worker or the version check is still under way, perhaps waiting for its server:
// what the program's exit does not wait for, and what tests and tools wait for.
inline bool callsRunning() {
    return TCallThread::running() > 0 || offMainThreadRunning() > 0;
}
