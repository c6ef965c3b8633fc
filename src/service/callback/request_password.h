#pragma once

#include <string>
#include <string_view>

namespace kestal {

// The request password of the call-back service: one AES-128 block of the first 16 bytes
// of `identifier` under the key salt + keySuffix (cut to 16 bytes, zero-filled when
// short), cut at the first zero byte of the cipher text, in standard Base64.
std::string CalculatedPassword(std::string_view salt, std::string_view identifier,
                               std::string_view keySuffix);

// The key suffix in force: KESTAL_KEY_SUFFIX from the environment when set, otherwise the
// build setting.
std::string keySuffix();

} // namespace kestal
