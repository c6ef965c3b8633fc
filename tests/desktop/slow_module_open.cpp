// Preloaded into the real program by the window systems' test: every open of the network
// module's file waits KESTAL_SLOW_OPEN_SECONDS, as on a disk that takes its time, after saying
// so in the file KESTAL_SLOW_OPEN_STARTED. Nothing else is touched.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

// RTLD_NEXT looks past this library to the next openat in the search order. Calling openat by name
// here would land in the wrapper below and recurse without end. The static keeps the first lookup
// for later calls.
OpenAt realOpenAt() {
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    return real;
}

void waitIfTheModule(const char* path) {
    if (path == nullptr || !std::string_view(path).ends_with("libkestal_network.so"))
        return;
    // Without this variable the module opens at once, and no marker is written either.
    const char* seconds = std::getenv("KESTAL_SLOW_OPEN_SECONDS");
    if (seconds == nullptr)
        return;
    // The marker is created before the sleep, so whoever sees it appear knows the wait is about to
    // begin. It goes through the real call rather than the wrappers below, and a failure to create
    // it does not cancel the wait.
    if (const char* started = std::getenv("KESTAL_SLOW_OPEN_STARTED")) {
        const int fd = realOpenAt()(AT_FDCWD, started, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    ::sleep(static_cast<unsigned>(std::atoi(seconds)));
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    waitIfTheModule(path);
    return realOpenAt()(folder, path, flags, mode);
}

// The 64-bit names are symbols of their own, so a caller bound to them would not pass through the
// plain wrappers.
int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    waitIfTheModule(path);
    return realOpenAt()(folder, path, flags, mode);
}

// AT_FDCWD makes openat resolve a relative path from the working folder, as open does, so one real
// function serves all four wrappers.
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    waitIfTheModule(path);
    return realOpenAt()(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    waitIfTheModule(path);
    return realOpenAt()(AT_FDCWD, path, flags, mode);
}

} // extern "C"
