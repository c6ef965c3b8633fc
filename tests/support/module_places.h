#pragma once

// Places the network module is loaded from, for the loader's tests and the window's: copies of
// this build's module (KESTAL_OWN_MODULE) with the modes and owners a test asks for, and
// libraries planted beside or instead of it (KESTAL_FOREIGN_MODULE, whose constructor says
// that it ran: tests/service/transport/planted_marker.h). The test target defines both.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestal::test {

// Sets up the place a module is loaded from, inside `folder`; returns the module's path, or
// nothing when the place could not be made.
using Place = std::function<QString(const QString& folder)>;

// A user and a group that nothing on the system is.
constexpr uid_t OtherUser = 54321;
constexpr gid_t OtherGroup = 54321;

// The module's own file name, as the platform names a plugin.
inline QString moduleName() {
    return QFileInfo(QStringLiteral(KESTAL_OWN_MODULE)).fileName();
}

inline QString copied(const QString& module, const QString& folder) {
    const QString path = folder + '/' + moduleName();
    return !folder.isEmpty() && QFile::copy(module, path) ? path : QString();
}

inline QString withMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0 ? path : QString();
}

inline QString ownedBy(const QString& path, uid_t uid, gid_t gid) {
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0 ? path : QString();
}

inline QString madeFolder(const QString& path, mode_t mode) {
    return QDir().mkpath(path) ? withMode(path, mode) : QString();
}

// A library of someone else's beside the module, under the name Qt 6.4 tries first for a
// plugin on a processor with AVX2.
inline QString withPlantedSibling(const QString& module) {
    return !module.isEmpty() && QFile::copy(QStringLiteral(KESTAL_FOREIGN_MODULE), module + ".avx2")
               ? module
               : QString();
}

// Where a planted library says that it ran; the test sets KESTAL_PLANTED_MARKER to it before
// anything is loaded.
inline QString plantedMarker() {
    return QDir::temp().filePath(
        QStringLiteral("kestal-planted-marker-%1").arg(QCoreApplication::applicationPid()));
}

inline bool plantedLibraryRan() {
    return QFile::exists(plantedMarker()) ||
           qEnvironmentVariableIsSet("KESTAL_FOREIGN_MODULE_LOADED");
}

} // namespace kestal::test

Q_DECLARE_METATYPE(kestal::test::Place)
