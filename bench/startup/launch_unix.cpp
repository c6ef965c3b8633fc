#include "child_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    return out;
}

[[noreturn]] void runInChild(int pipeWrite, char* argv[]) {
    ::dup2(pipeWrite, STDOUT_FILENO);
    ::close(pipeWrite);
    ::setenv("KESTAL_EXIT_AFTER_FIRST_PAINT", "1", 1);
    ::execv(argv[0], argv);
    std::perror(argv[0]);
    std::_Exit(127);
}

} // namespace

ChildRun runChild(char* argv[]) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::close(fds[0]);
        runInChild(fds[1], argv);
    }
    ::close(fds[1]);
    run.output = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    run.exitedCleanly =
        ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakRssKb = usage.ru_maxrss;
    run.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}
