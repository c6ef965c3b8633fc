#include "demo-service/random_text.h"

#include <openssl/rand.h>
#include <stdexcept>
#include <string_view>

namespace kestal::demo {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

unsigned char randomByte() {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1)
        throw std::runtime_error("no random bytes available");
    return byte;
}

} // namespace

std::string randomAlphanumeric(std::size_t length) {
    // Bytes above the largest multiple of the alphabet size are drawn again, so every
    // character is equally likely.
    constexpr unsigned limit = 256 - 256 % alphabet.size();
    std::string out;
    out.reserve(length);
    while (out.size() < length) {
        const unsigned char byte = randomByte();
        if (byte < limit)
            out.push_back(alphabet[byte % alphabet.size()]);
    }
    return out;
}

} // namespace kestal::demo
