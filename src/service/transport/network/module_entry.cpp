// The two symbols the module exports: the build it comes from, asked first, and the table
// of what it offers, asked only of a module of this very build. The build is also written
// in the file's bytes, where the loader reads it before loading: a module of another build
// is refused before any code of it runs, its initialisers included.
#include "network_identity.h"
#include "service/transport/network/curl_exchange.h"
#include "service/transport/network/digests.h"

namespace {

const kestal::network::Functions Table = {
    &kestal::network::initialiseCurl,
    &kestal::network::performExchange,
    &kestal::network::md5,
    &kestal::network::encryptAes128Block,
};

} // namespace

extern "C" __attribute__((used)) const char kestal_network_build_mark[] = KESTAL_NETWORK_BUILD_MARK;

extern "C" __attribute__((visibility("default"))) const char* kestal_network_build_identity() {
    return kestal::network::BuildIdentity;
}

extern "C" __attribute__((visibility("default"))) const kestal::network::Functions*
kestal_network_functions() {
    return &Table;
}
