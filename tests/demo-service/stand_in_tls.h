#pragma once

#include <httplib.h>

// The stand-in's HTTPS service is reached at 127.0.0.1 and its certificate names that address
// and "localhost". cpp-httplib matches a certificate's addresses only where it has inet_pton,
// which it leaves out under MinGW: there its client asks for "localhost", verified against the
// certificate's name, and connects to 127.0.0.1 all the same.
namespace kestal::test {

#ifdef __MINGW32__
inline constexpr const char* StandInTlsHost = "localhost";
inline void reachStandInAtLoopback(httplib::SSLClient& client) {
    client.set_hostname_addr_map({{"localhost", "127.0.0.1"}});
}
#else
inline constexpr const char* StandInTlsHost = "127.0.0.1";
inline void reachStandInAtLoopback(httplib::SSLClient&) {}
#endif

} // namespace kestal::test
