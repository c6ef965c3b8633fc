#include "service/callback/icon_cache.h"

#include "service/log_categories.h"
#include "service/settings/atomic_file.h"
#include "service/settings/folder_lock.h"
#include "service/settings/own_file.h"
#include "service/system/native_path.h"
#include "service/text/pieces.h"
#include "service/transport/http_transport.h"

#include <QCryptographicHash>
#include <mutex>
#include <png.h>
#include <unordered_set>
#include <vector>

namespace kestal {

std::string iconUrl(std::string_view stem) {
    return std::string(stem) + "_33x30.png";
}

std::string iconName(std::string_view iconUrl) {
    std::string_view name;
    forEachPiece(iconUrl, '/', Pieces::NotEmpty, [&name](std::string_view piece) { name = piece; });
    return std::string(name);
}

std::string iconFileName(std::string_view iconName) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(iconName.data(), qsizetype(iconName.size())), QCryptographicHash::Md5);
    return digest.toHex().append(".png").toStdString();
}

bool isUsableIcon(std::string_view bytes) {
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
        // png_image_finish_read() frees the decoder's state itself; this early exit never gets
        // there and must free it here.
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works from it: 4 bytes a pixel, so at most 256 * 256 * 4 =
    // 262144 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Reads every row: a picture cut short or with a broken checksum fails here.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool storeIcon(const std::string& path, std::string_view bytes, std::string* why) {
    if (!isUsableIcon(bytes)) {
        if (why != nullptr)
            *why = "not a whole PNG picture of at most " + std::to_string(MaxIconSide) +
                   " pixels a side";
        return false;
    }
    // The cache shares the settings folder: its writes hold the folder's lock too.
    const FolderLock lock = FolderLock::ofFileFolder(path, std::chrono::seconds(2));
    if (lock.busy()) {
        if (why != nullptr)
            *why = "its folder is locked by another copy of the program";
        return false;
    }
    // The lock is a local, so it is held until the write has returned.
    return writeFileAtomically(path, bytes, why);
}

// No more than an answer may hold: a file grown since cannot make the window read more.
std::string cachedIcon(const std::string& path) {
    OwnFile file = readOwnFile(path, MaxAnswerBytes);
    if (!file.why.empty()) {
        qCInfo(lcCallback).noquote() << "cached icon" << sys::pathText(path)
                                     << "not used:" << QString::fromStdString(file.why);
        return {};
    }
    std::string bytes = std::move(file.bytes);
    if (bytes.empty()) // not fetched: its exchange said why
        return {};
    if (!isUsableIcon(bytes)) {
        qCInfo(lcCallback).noquote()
            << "cached icon" << sys::pathText(path) << "is not a usable picture";
        return {};
    }
    return bytes;
}

namespace {

struct FailedIcons {
    std::mutex mutex;
    std::unordered_set<std::string> paths;
};

FailedIcons& failedIcons() {
    // Built on first use, which the language makes safe when several threads arrive at once.
    static FailedIcons failed;
    return failed;
}

} // namespace

bool iconCached(const std::string& path) {
    return readOwnFile(path, 0).state == OwnFile::State::Read;
}

bool iconFailed(const std::string& path) {
    FailedIcons& failed = failedIcons();
    const std::lock_guard lock(failed.mutex);
    return failed.paths.contains(path);
}

void markIconFailed(const std::string& path) {
    FailedIcons& failed = failedIcons();
    const std::lock_guard lock(failed.mutex);
    failed.paths.insert(path);
}

} // namespace kestal
