/*
 * Sets the owner's mode bits on a folder through Qt, leaving none for group and others, and asks
 * the effective user id whether modes bind this process.
 */
#include "support/folder_rights.h"

#include <QFile>
#include <unistd.h>

namespace kestal::test {

bool makeFolderUnwritable(const QString& folder) {
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
}

void makeFolderWritable(const QString& folder) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const char* folderRightsDoNotBind() {
    return ::geteuid() == 0 ? "permissions do not bind the super-user" : nullptr;
}

} // namespace kestal::test
