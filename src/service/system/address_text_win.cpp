#include "service/system/address_text.h"

#include <string>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace kestal::sys {

bool isIpv6Address(std::string_view text) {
    // The resolver reads a C string: it would judge only the part before a NUL, and libcurl,
    // also reading up to it, would be handed an address cut short.
    if (text.find('\0') != std::string_view::npos)
        return false;
    IN6_ADDR address{};
    return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

} // namespace kestal::sys
