#pragma once

#include <QString>

namespace kestal::test {

// A folder of the user's that the user may not write into: mode 0500 on Unix, an access list
// of reading and entering alone on Windows (folder_rights_unix.cpp, _win.cpp). False when the
// system refuses.
bool makeFolderUnwritable(const QString& folder);
// Gives the user the right to write into it again.
void makeFolderWritable(const QString& folder);
// Why such a folder would not stop this process from writing into it, or null when it would:
// on Unix the super-user passes every mode; under Wine, which checks a file by its Unix mode
// alone, so does a Windows program run by root.
const char* folderRightsDoNotBind();

} // namespace kestal::test
