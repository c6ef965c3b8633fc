/*
 * Collects Qt log messages while a LogCapture lives. A Qt message handler is a plain function
 * without an object, so the lines are kept in globals that the mutex guards against logging
 * threads.
 */
#include "support/log_capture.h"

#include <QLoggingCategory>
#include <mutex>

namespace kestal::test {
namespace {

std::mutex mutex;
QStringList captured;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const std::lock_guard lock(mutex);
    captured << QString::fromLatin1(context.category ? context.category : "default") + ": " +
                    message;
}

} // namespace

LogCapture::LogCapture() {
    {
        // Cleared before the handler goes in, so lines of an earlier capture never mix with the
        // new ones.
        const std::lock_guard lock(mutex);
        captured.clear();
    }
    previous_ = qInstallMessageHandler(keep);
    QLoggingCategory::setFilterRules(QStringLiteral("kestal.*=true"));
}

LogCapture::~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(mutex);
    return captured;
}

QStringList LogCapture::linesOf(const char* category) const {
    const QString prefix = QString::fromLatin1(category) + ": ";
    QStringList out;
    // Walks the copy lines() returns, so the lock is not held while filtering.
    for (const QString& line : lines())
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

} // namespace kestal::test
