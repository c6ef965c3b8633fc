#pragma once

#include "service/transport/request_head.h"

#include <QtPlugin>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What of the service layer needs libcurl or OpenSSL lives in a Qt plugin of its own, the
// network module, loaded after the window's first frame: libcurl with its many
// libraries and libcrypto would otherwise be loaded and relocated before that frame, which
// needs none of them. The plugin and the program are built together from this header, and
// the standard library's types cross between them: the plugin's metadata names the build it
// comes from (network_identity.h, made at configure time from this header and the
// compiler), and Qt reads it from the file, so that one of another build is refused before
// any of its code runs. A build with KESTAL_NETWORK_MODULE=OFF links the same code into the
// program instead.
namespace kestal::network {

// The key of the build identity in the plugin's metadata.
inline constexpr const char* IdentityKey = "buildIdentity";

using Block = std::array<unsigned char, 16>;

// Why an exchange brought no complete answer, as far as libcurl can tell.
enum class Failure {
    None,
    OptionRefused,     // libcurl refused an option the exchange needs
    NameResolution,    // the server's or the proxy's name did not resolve
    ConnectionRefused, // nothing listens there
    Connection,        // no connection for another reason (unreachable, reset...)
    TlsVerification,   // the server's certificate did not verify
    Tls,               // the TLS handshake failed otherwise
    ProxyRefused,      // the proxy refused the tunnel (its status is in proxyStatus)
    TimedOut,          // a wait for the server, or the whole exchange, ran out of time
    SizeLimit,         // the answer is larger than the limit
    Abandoned,         // the caller gave it up (its customer session ended)
    BrokenOff,         // the connection ended before the answer did
    Other,
    // Found by the service layer before the module is asked:
    ModuleUnusable, // no network module of this build could be loaded
    UnusableUrl,    // the service's URL is not one the transport serves
    UnusableProxy,  // the proxy settings name no usable proxy: nothing is sent
};

// What became of one exchange.
struct ExchangeReport {
    Failure failure = Failure::None;
    long httpStatus = 0;  // of the server's answer; 0 when no status line came
    long proxyStatus = 0; // of the proxy's answer to CONNECT; 0 when there was none
    std::string detail;   // libcurl's own words on the failure
};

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
    // Asked again and again while the exchange runs; true ends it at once.
    std::function<bool()> abandoned;
};

struct Functions {
    // libcurl's global set-up; done once, also when not called first.
    void (*initialise)();
    // Runs the exchange, appends the answer body to `response` (also the part that arrived
    // before a break-off, nothing of an over-large one), says in `report` how it ended and
    // returns whether it finished without a transport error. Never throws.
    bool (*perform)(const PreparedExchange& exchange, std::string& response,
                    ExchangeReport& report);
    // One AES-128 block in ECB mode, without padding; false on failure.
    bool (*encryptAes128Block)(const Block& key, const Block& plain, Block& cipher);
    // The registrable domain of a host name by the public suffix list (libpsl, which libcurl
    // loads already); false for a public suffix itself or no host name.
    bool (*registrableDomain)(const std::string& host, std::string& domain);
};

// The code that is the same however the module reaches the program.
const Functions& functionTable();

// What the plugin's root object offers.
class ModuleInterface {
public:
    virtual ~ModuleInterface() = default;
    virtual const Functions* functions() const = 0;
};

} // namespace kestal::network

#define KESTAL_NETWORK_MODULE_IID "fr.orvane.Kestal.NetworkModule/1"
Q_DECLARE_INTERFACE(kestal::network::ModuleInterface, KESTAL_NETWORK_MODULE_IID)
