#pragma once

#include "service/transport/network_module.h"

namespace kestal::network {

// The primitive of libcrypto that the service layer uses (see Functions).
bool encryptAes128Block(const Block& key, const Block& plain, Block& cipher);

} // namespace kestal::network
