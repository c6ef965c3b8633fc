// What libcurl, libcrypto and libpsl do for the service layer, as one table: the plugin hands it
// over, and a build that links the network code in uses it directly.
#include "service/transport/network/aes_block.h"
#include "service/transport/network/curl_exchange.h"
#include "service/transport/network/registrable_domain.h"
#include "service/transport/network_module.h"

namespace kestal::network {

const Functions& functionTable() {
    static const Functions table = {
        &initialiseCurl,
        &performExchange,
        &encryptAes128Block,
        &registrableDomain,
    };
    return table;
}

} // namespace kestal::network
