/*
 * Changes the environment under one process-wide lock, held alone: removal waits for the readers,
 * while a temporary setting gives up at once if the lock is taken.
 */
#include "service/system/environment.h"

#include <QByteArray>
#include <QtGlobal>
#include <mutex>

namespace kestal::sys {

std::shared_mutex& environmentLock() {
    static std::shared_mutex lock;
    return lock;
}

void removeEnvironmentVariable(const char* name) {
    const std::unique_lock alone(environmentLock());
    qunsetenv(name);
}

bool withEnvironmentVariable(const char* name, const std::string& value,
                             const std::function<void()>& use) {
    const std::unique_lock alone(environmentLock(), std::try_to_lock);
    if (!alone.owns_lock())
        return false;
    qputenv(name, QByteArray::fromStdString(value));
    // `use` must not take this lock itself: it is not recursive.
    use();
    qunsetenv(name);
    return true;
}

} // namespace kestal::sys
