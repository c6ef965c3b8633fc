// Qt's tools put a plugin's metadata into a PE file as a block that starts with a magic text,
// then its header and its CBOR, which Qt's own reader finds by looking for the text in the
// file; so is it found here, in the file held open.
#include "service/system/plugin_metadata.h"

#include <string_view>

namespace kestal::sys {
namespace {

constexpr std::string_view MagicText = "QTMETADATA !";
// Bounds on what a plugin of this program can be and need, so that a crafted file costs
// little: the network module is well under a megabyte, its metadata a few hundred bytes.
constexpr std::size_t LargestPlugin = 64U << 20;
constexpr std::size_t LargestMetadata = 64U << 10;

} // namespace

std::string pluginMetadata(const FileHandle& file, std::string& why) {
    std::string bytes;
    if (!file.readAll(LargestPlugin, bytes) || !bytes.starts_with("MZ")) {
        why = "not a library of this system";
        return {};
    }
    const std::size_t magic = bytes.find(MagicText);
    if (magic == std::string::npos) {
        why = "no plugin metadata";
        return {};
    }
    return bytes.substr(magic + MagicText.size(), LargestMetadata);
}

} // namespace kestal::sys
