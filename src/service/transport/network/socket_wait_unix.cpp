#include "service/transport/network/socket_wait.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>

namespace kestal::network {

bool waitForSockets(std::vector<WatchedSocket>& sockets, std::chrono::milliseconds timeout) {
    std::vector<pollfd> entries;
    entries.reserve(sockets.size());
    for (const WatchedSocket& s : sockets)
        entries.push_back({s.socket, short((s.read ? POLLIN : 0) | (s.write ? POLLOUT : 0)), 0});
    const int ready = ::poll(entries.data(), entries.size(),
                             static_cast<int>(std::max<long long>(timeout.count(), 0)));
    if (ready < 0)
        return errno == EINTR;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const short found = entries[i].revents;
        sockets[i].readable = (found & (POLLIN | POLLHUP | POLLERR)) != 0;
        sockets[i].writable = (found & POLLOUT) != 0;
        sockets[i].failed = (found & POLLERR) != 0;
    }
    return true;
}

// With CURLOPT_NOSIGNAL (needed with threads) a peer closing a TLS connection could raise
// SIGPIPE and end the program.
void ignoreBrokenPipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        // NOLINTNEXTLINE(cert-err33-c): the handler it returns was read just above
        std::signal(SIGPIPE, SIG_IGN);
}

} // namespace kestal::network
