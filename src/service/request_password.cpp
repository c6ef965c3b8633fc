#include "service/request_password.h"

#include "build_config.h"
#include "service/base64.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace kestal {
namespace {

using Block = std::array<unsigned char, 16>;

Block fillBlock(std::string_view bytes) {
    Block block{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
    return block;
}

Block encryptBlock(const Block& key, const Block& plain) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    Block cipher{};
    int written = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher.data(), &written, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        written != static_cast<int>(cipher.size()))
        throw std::runtime_error("AES-128 encryption failed");
    return cipher;
}

} // namespace

std::string CalculatedPassword(std::string_view salt, std::string_view identifier,
                               std::string_view keySuffix) {
    std::string keyText(salt);
    keyText.append(keySuffix);
    // A short identifier is zero-filled rather than read past its end.
    const Block cipher = encryptBlock(fillBlock(keyText), fillBlock(identifier));
    const auto used = std::find(cipher.begin(), cipher.end(), 0) - cipher.begin();
    return Base64(std::string_view(reinterpret_cast<const char*>(cipher.data()),
                                   static_cast<std::size_t>(used)));
}

std::string KeySuffix() {
    if (const char* env = std::getenv("KESTAL_KEY_SUFFIX"))
        return env;
    return build::KeySuffix;
}

} // namespace kestal
