#pragma once

#include "service/transport/request_head.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What of the service layer needs libcurl or OpenSSL lives in a module of its own,
// libkestal_network.so, loaded at run time: libcurl with its many libraries and libcrypto
// would otherwise be loaded and relocated before the window's first frame, which needs
// none of them. The module and the program are built together from this header; the
// module's one exported symbol hands over the table below.
namespace kestal::network {

// Raised whenever the table or the types below change, so that a stray module of another
// build is refused rather than called.
inline constexpr int InterfaceVersion = 1;

inline constexpr const char* ModuleFileName = "libkestal_network.so";
inline constexpr const char* EntryPointName = "kestal_network_functions";

using Block = std::array<unsigned char, 16>;

// One exchange as libcurl is to run it. What goes on the wire was decided by the caller
// (see http_transport.cpp); the module only drives libcurl to put exactly that there.
struct PreparedExchange {
    std::string connectionUrl;                // scheme://host:port/
    std::string target;                       // the request target, verbatim
    std::optional<std::string_view> postBody; // set for a POST: the caller's bytes
    Route route = Route::Direct;
    std::string proxyUrl;                    // empty: no proxy
    std::vector<std::string> serverHeaders;  // header lines of the request, in wire order
    std::vector<std::string> connectHeaders; // header lines of the CONNECT of a tunnel
    std::string caFile;                      // empty: the system's authorities
    std::chrono::milliseconds readTimeout{0};
    std::chrono::milliseconds exchangeLimit{0};
    std::size_t maxBodyBytes = 0;
};

struct Functions {
    int interfaceVersion;
    // libcurl's global set-up; done once, also when not called first.
    void (*initialise)();
    // Runs the exchange, appends the answer body to `response` (also the part that arrived
    // before a break-off, nothing of an over-large one) and returns whether it finished
    // without a transport error. Never throws.
    bool (*perform)(const PreparedExchange& exchange, std::string& response);
    // MD5 digest of `bytes`; false when the digest is not available.
    bool (*md5)(std::string_view bytes, Block& digest);
    // One AES-128 block in ECB mode, without padding; false on failure.
    bool (*encryptAes128Block)(const Block& key, const Block& plain, Block& cipher);
};

using EntryPoint = const Functions* (*)();

} // namespace kestal::network
