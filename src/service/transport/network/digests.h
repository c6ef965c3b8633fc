#pragma once

#include "service/transport/network_module.h"

#include <string_view>

namespace kestal::network {

// The two primitives of libcrypto that the service layer uses (see Functions).
bool md5(std::string_view bytes, Block& digest);
bool encryptAes128Block(const Block& key, const Block& plain, Block& cipher);

} // namespace kestal::network
