/*
 * Computes MD5 digests and encrypts single AES-128 blocks through libcrypto's EVP interface,
 * reporting a failed step as false.
 */
#include "service/transport/network/digests.h"

#include <memory>
#include <openssl/evp.h>

namespace kestal::network {

bool md5(std::string_view bytes, Block& digest) {
    // One digest context per thread, reused: setting one up costs more than hashing a name.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned int size = 0;
    // The init call resets the reused context, so a hash that broke off earlier on this thread
    // cannot affect this one.
    return md5 && context && EVP_DigestInit_ex(context.get(), md5, nullptr) == 1 &&
           EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1 &&
           EVP_DigestFinal_ex(context.get(), digest.data(), &size) == 1 && size == digest.size();
}

bool encryptAes128Block(const Block& key, const Block& plain, Block& cipher) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    int written = 0;
    // ECB takes no IV, hence the last null. With padding off, one 16-byte block in gives 16 bytes
    // out from the update alone, so no final call is needed.
    return ctx &&
           EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_EncryptUpdate(ctx.get(), cipher.data(), &written, plain.data(),
                             static_cast<int>(plain.size())) == 1 &&
           written == static_cast<int>(cipher.size());
}

} // namespace kestal::network
