#pragma once

#include <chrono>
#include <curl/curl.h>
#include <vector>

namespace kestal::network {

// A socket of an exchange, with what libcurl waits for on it and what the wait found.
struct WatchedSocket {
    curl_socket_t socket;
    bool read = false;
    bool write = false;
    bool readable = false; // something arrived, or the peer hung up
    bool writable = false;
    bool failed = false;
};

// Waits until one of `sockets` is ready as watched, or `timeout` passes (with no socket, it
// only waits), and marks what it found; false when the wait itself failed.
bool waitForSockets(std::vector<WatchedSocket>& sockets, std::chrono::milliseconds timeout);

// Keeps a write to a peer that has gone from ending the program (Unix's SIGPIPE), unless the
// program has a handler of its own.
void ignoreBrokenPipes();

} // namespace kestal::network
