/*
 * Adds up the process's own user and system time from one getrusage call.
 */
#include "service/system/process_usage.h"

#include <sys/resource.h>

namespace kestal::sys {

ProcessUsage processUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // 1 s 500000 µs user and 250000 µs system give 1750000.
    return {usage.ru_maxrss, (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                 usage.ru_utime.tv_usec + usage.ru_stime.tv_usec};
}

} // namespace kestal::sys
