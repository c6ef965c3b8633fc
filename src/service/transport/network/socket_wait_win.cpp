#include "service/transport/network/socket_wait.h"

#include <algorithm>
#include <thread>
#include <winsock2.h>

namespace kestal::network {

bool waitForSockets(std::vector<WatchedSocket>& sockets, std::chrono::milliseconds timeout) {
    timeout = std::max(timeout, std::chrono::milliseconds(0));
    // WSAPoll refuses an empty set, where poll() only waits: libcurl may have a timer and no
    // socket yet (a name being resolved).
    if (sockets.empty()) {
        std::this_thread::sleep_for(timeout);
        return true;
    }
    std::vector<WSAPOLLFD> entries;
    entries.reserve(sockets.size());
    for (const WatchedSocket& s : sockets)
        entries.push_back(
            {s.socket, short((s.read ? POLLRDNORM : 0) | (s.write ? POLLWRNORM : 0)), 0});
    if (::WSAPoll(entries.data(), ULONG(entries.size()), INT(timeout.count())) == SOCKET_ERROR)
        return false;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const short found = entries[i].revents;
        sockets[i].readable = (found & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
        sockets[i].writable = (found & POLLWRNORM) != 0;
        sockets[i].failed = (found & POLLERR) != 0;
    }
    return true;
}

// Windows has no such signal: a write to a peer that has gone fails, and that is all.
void ignoreBrokenPipes() {}

} // namespace kestal::network
