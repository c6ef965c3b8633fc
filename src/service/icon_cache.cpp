#include "service/icon_cache.h"

#include "service/atomic_file.h"

#include <array>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <png.h>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace kestal {

std::string IconUrl(std::string_view stem) {
    return std::string(stem) + "_33x30.png";
}

std::string IconName(std::string_view iconUrl) {
    std::string_view name;
    std::size_t start = 0;
    while (start <= iconUrl.size()) {
        const std::size_t end = std::min(iconUrl.find('/', start), iconUrl.size());
        if (end > start)
            name = iconUrl.substr(start, end - start);
        start = end + 1;
    }
    return std::string(name);
}

std::string IconFileName(std::string_view iconName) {
    // One digest context per thread, reused: setting one up costs more than hashing a name.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (!md5 || !context || EVP_DigestInit_ex(context.get(), md5, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), iconName.data(), iconName.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1)
        throw std::runtime_error("MD5 digest failed");
    static constexpr char hex[] = "0123456789abcdef";
    std::string name;
    name.reserve(2 * size + 4);
    for (unsigned int i = 0; i < size; ++i) {
        name.push_back(hex[digest[i] >> 4]);
        name.push_back(hex[digest[i] & 0x0F]);
    }
    return name + ".png";
}

bool IsUsableIcon(std::string_view bytes) {
    // The end chunk closes every whole PNG file; the decoder below does not look for it.
    constexpr std::string_view endChunk("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    if (!bytes.ends_with(endChunk))
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return false;
    if (image.width == 0 || image.height == 0 || image.width > MaxIconSide ||
        image.height > MaxIconSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Reads every row: a picture cut short or with a broken checksum fails here.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool StoreIcon(const std::string& path, std::string_view bytes) {
    return IsUsableIcon(bytes) && WriteFileAtomically(path, bytes);
}

namespace {

struct FailedIcons {
    std::mutex mutex;
    std::unordered_set<std::string> paths;
};

FailedIcons& failedIcons() {
    static FailedIcons failed;
    return failed;
}

} // namespace

bool IconFailed(const std::string& path) {
    FailedIcons& failed = failedIcons();
    const std::lock_guard lock(failed.mutex);
    return failed.paths.contains(path);
}

void MarkIconFailed(const std::string& path) {
    FailedIcons& failed = failedIcons();
    const std::lock_guard lock(failed.mutex);
    failed.paths.insert(path);
}

} // namespace kestal
