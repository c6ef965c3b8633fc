#pragma once

#include <QString>

// The three version values of the program: the version the update check compares, the
// four-number file version, and the build stamp of the diagnostic label.
QString builtAppVersion();
QString fileVersionText();                         // "1.1.0.9"
QString versionCaption(const QString& appVersion); // "Version 1.1 (20141006-013908)"
