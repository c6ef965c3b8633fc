/*
 * Takes the permission bits from stat, giving 0 when it fails.
 */
#include "file_mode.h"

#include <sys/stat.h>

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : 0;
}
