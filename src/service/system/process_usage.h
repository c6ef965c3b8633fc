#pragma once

namespace kestal::sys {

// What the running process has used so far, for start-up measurements.
struct ProcessUsage {
    long peakResidentKb = 0;       // the most memory it held at once
    long long cpuMicroseconds = 0; // processor time, user and system
};

ProcessUsage processUsage();

} // namespace kestal::sys
