/*
 * Hands a path's bytes to the C++ library and back unchanged; only the conversions to and from
 * Qt's text go through QFile's file-name encoding.
 */
#include "service/system/native_path.h"

#include <QFile>

namespace kestal::sys {

std::filesystem::path fileSystemPath(const std::string& path) {
    return {path};
}

std::string pathString(const std::filesystem::path& path) {
    return path.native();
}

QString pathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string pathFromText(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace kestal::sys
