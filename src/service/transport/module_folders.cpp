#include "service/transport/module_folders.h"

#include <algorithm>

namespace kestal {
namespace {

// The absolute folder an entry names, or nothing (empty). $ORIGIN and ${ORIGIN} stand for
// the program's folder only at the start of an entry, as a whole path component.
std::string absoluteFolder(std::string_view entry, std::string_view origin) {
    std::string folder;
    for (const std::string_view token :
         {std::string_view("${ORIGIN}"), std::string_view("$ORIGIN")}) {
        const bool names = entry.starts_with(token) &&
                           (entry.size() == token.size() || entry[token.size()] == '/');
        if (!names)
            continue;
        if (!origin.starts_with('/'))
            return {};
        folder = std::string(origin) + std::string(entry.substr(token.size()));
        break;
    }
    if (folder.empty())
        folder = std::string(entry);
    if (!folder.starts_with('/') || folder.find('$') != std::string::npos)
        return {};
    return folder;
}

} // namespace

std::vector<std::string> moduleFolders(std::string_view runPath, std::string_view origin) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= runPath.size()) {
        const std::size_t end = std::min(runPath.find(':', start), runPath.size());
        std::string folder = absoluteFolder(runPath.substr(start, end - start), origin);
        if (!folder.empty())
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

} // namespace kestal
