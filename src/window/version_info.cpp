/*
 * Turns build constants and the program's file version into Qt strings; no function here relies on
 * another.
 */
#include "window/version_info.h"

#include "build_config.h"
#include "service/system/program_version.h"

#include <QStringList>

QString builtAppVersion() {
    return QString::fromUtf8(kestal::build::AppVersion);
}

QString fileVersionText() {
    QStringList parts;
    for (int number : kestal::sys::programFileVersion())
        parts << QString::number(number);
    return parts.join('.');
}

QString versionCaption(const QString& appVersion) {
    QString stamp = QString::fromUtf8(kestal::build::BuildStamp);
    // Slashes and colons go, hyphens stay: 2014/10/06-01:39:08 would become 20141006-013908.
    stamp.remove('/').remove(':');
    return QStringLiteral("Version ") + appVersion + QStringLiteral(" (") + stamp + ')';
}
