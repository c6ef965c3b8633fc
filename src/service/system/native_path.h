#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace kestal::sys {

// The program keeps a path as a std::string in the bytes the system names files with: on
// Unix whatever bytes the folder's name has (which need not be UTF-8, and are never decoded
// and encoded again on the way), on Windows UTF-8. These turn it into what the C++ library
// and Qt take, and back.
std::filesystem::path fileSystemPath(const std::string& path);
std::string pathString(const std::filesystem::path& path);
// For showing a path, and for Qt's classes that open files.
QString pathText(const std::string& path);
std::string pathFromText(const QString& text);

} // namespace kestal::sys
