#pragma once

#include <QtGlobal>

// The peak resident memory in kB of the running process `pid`, or -1: the kernel's VmHWM on
// Linux (peak_memory_unix.cpp), the peak working set on Windows (peak_memory_win.cpp).
long peakRssKbOf(qint64 pid);
