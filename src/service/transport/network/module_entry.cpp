// The one symbol the module exports: the table of what it offers.
#include "service/transport/network/curl_exchange.h"
#include "service/transport/network/digests.h"

namespace {

const kestal::network::Functions Table = {
    kestal::network::InterfaceVersion,    &kestal::network::initialiseCurl,
    &kestal::network::performExchange,    &kestal::network::md5,
    &kestal::network::encryptAes128Block,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const kestal::network::Functions*
kestal_network_functions() {
    return &Table;
}
