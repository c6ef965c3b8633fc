#include "service/callback/request_password.h"

#include "build_config.h"
#include "service/system/environment.h"
#include "service/transport/network_loader.h"

#include <QByteArray>
#include <algorithm>
#include <stdexcept>

namespace kestal {
namespace {

using network::Block;

Block fillBlock(std::string_view bytes) {
    Block block{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
    return block;
}

Block encryptBlock(const Block& key, const Block& plain) {
    const network::Functions* const module = networkModule();
    Block cipher{};
    if (module == nullptr || !module->encryptAes128Block(key, plain, cipher))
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
    return QByteArray(reinterpret_cast<const char*>(cipher.data()), qsizetype(used))
        .toBase64()
        .toStdString();
}

std::string keySuffix() {
    return sys::environmentVariable("KESTAL_KEY_SUFFIX").value_or(build::KeySuffix);
}

} // namespace kestal
