#include "service/system/native_path.h"

#include <QDir>

namespace kestal::sys {

// Paths are UTF-8 here; the C++ library is told so, or it would read them in the code page.
std::filesystem::path fileSystemPath(const std::string& path) {
    return {std::u8string(path.begin(), path.end())};
}

std::string pathString(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

QString pathText(const std::string& path) {
    return QString::fromStdString(path);
}

std::string pathFromText(const QString& text) {
    return QDir::fromNativeSeparators(text).toStdString();
}

} // namespace kestal::sys
