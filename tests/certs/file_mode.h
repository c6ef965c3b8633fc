#pragma once

#include <QString>

// Who may read and write a file, as a Unix mode: the file's own mode on Unix
// (file_mode_unix.cpp); on Windows what its access list amounts to (file_mode_win.cpp).
int modeOf(const QString& path);
