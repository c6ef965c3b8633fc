/*
 * Scans the process's status file under /proc; if it cannot be opened, the result is -1.
 */
#include "peak_memory.h"

#include <fstream>
#include <string>

long peakRssKbOf(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
