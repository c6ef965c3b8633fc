#pragma once

#include <string>

// One run of a program with KESTAL_EXIT_AFTER_FIRST_PAINT set, its standard output read to
// its end: launch_unix.cpp (fork, exec, wait4), launch_win.cpp (CreateProcess and what the
// process's handle tells after its end).
struct ChildRun {
    bool exitedCleanly = false; // exit status 0
    std::string output;
    long peakRssKb = 0; // over its whole run: resident set on Unix, working set on Windows
    double cpuMs = 0;   // user and system time
};

// Runs argv[0] with the arguments after it (argv ends with a null pointer).
ChildRun runChild(char* argv[]);
