#include "service/system/process_privacy.h"

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace kestal::sys {

bool keepMemoryPrivate() {
    const rlimit noCore{0, 0};
    bool kept = ::setrlimit(RLIMIT_CORE, &noCore) == 0;
#ifdef __linux__
    // Not dumpable: no core dump, whatever the limit or the system's core pattern, and no
    // ptrace or /proc/<pid>/mem for the user's other processes. The process's own entries in
    // /proc then belong to root, but it still reaches its own /proc/self/fd.
    kept = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && kept;
#endif
    return kept;
}

} // namespace kestal::sys
