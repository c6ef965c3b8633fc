/*
 * Makes one-colour PNG pictures in memory with libpng and can rewrite the size a finished picture
 * declares. The pixel data stays as it was, so the declared and the real size can differ while the
 * header checksum still matches.
 */
#include "support/png_pictures.h"

#include <png.h>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace kestal::test {
namespace {

void putBigEndian(std::string& bytes, std::size_t at, unsigned value) {
    // The highest byte goes first: 258 is stored as 0, 0, 1, 2.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

} // namespace

std::string pngPicture(unsigned width, unsigned height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0xC2;
        pixels[i + 3] = 0xFF;
    }
    // With no buffer, the first call only reports the size needed; the second call writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot size the PNG picture");
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write the PNG picture");
    bytes.resize(size);
    return bytes;
}

// The header chunk follows the 8-byte signature: length (4), "IHDR" (4), width (4),
// height (4), five more bytes, then the checksum of type and data.
std::string withDeclaredSize(std::string png, unsigned width, unsigned height) {
    // The picture must hold at least 33 bytes, since the checksum fills offsets 29 to 32.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    const auto* chunk = reinterpret_cast<const Bytef*>(png.data() + 12);
    putBigEndian(png, 29, static_cast<unsigned>(crc32(0, chunk, 17)));
    return png;
}

} // namespace kestal::test
