/*
 * Counts this process's descriptors and threads by kind from the entries under /proc/self, and
 * works out its resident memory from a page count.
 */
#include "process_holdings.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

// "socket", "pipe", "anon_inode:[eventfd]", or the file's path.
QString descriptorKind(const QString& link) {
    char target[4096];
    const ssize_t size = ::readlink(link.toLocal8Bit().constData(), target, sizeof target);
    if (size <= 0)
        return {}; // closed since the listing: the listing's own descriptor
    const QString text = QString::fromLocal8Bit(target, size);
    // The link reads like "socket:[12345]"; cutting the number off lets all sockets count as one
    // kind.
    if (text.startsWith("socket:") || text.startsWith("pipe:"))
        return text.section(':', 0, 0);
    return text;
}

} // namespace

Holdings holdings() {
    Holdings now;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed to list links whose target is no real file, such as sockets and
    // pipes.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (const QString kind = descriptorKind(fds.filePath(fd)); !kind.isEmpty())
            ++now.descriptors[kind];
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::NoDotAndDotDot | QDir::Dirs)) {
        QFile comm(tasks.filePath(task) + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            ++now.threads[QString::fromUtf8(comm.readAll()).trimmed()];
    }
    return now;
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is the resident page count: 2560 pages of 4096 bytes give 10 MB.
    const long pages = QString::fromLatin1(statm.readAll()).section(' ', 1, 1).toLong();
    return double(pages) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
