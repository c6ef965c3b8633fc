#include "service/transport/network/aes_block.h"

#include <memory>
#include <openssl/evp.h>

namespace kestal::network {

bool encryptAes128Block(const Block& key, const Block& plain, Block& cipher) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    int written = 0;
    return ctx &&
           EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_EncryptUpdate(ctx.get(), cipher.data(), &written, plain.data(),
                             static_cast<int>(plain.size())) == 1 &&
           written == static_cast<int>(cipher.size());
}

} // namespace kestal::network
