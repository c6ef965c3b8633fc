#include "service/worker/off_main_thread.h"

#include "service/worker/happens_before.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace {
std::atomic<int> running{0};
} // namespace

void runOffMainThread(QObject* context, std::function<void()> work, std::function<void()> done) {
    // The order of the work and `done` goes through Qt's own locks, which ThreadSanitizer
    // does not see: this tag tells it.
    auto tag = std::make_shared<char>();
    QThread* thread = QThread::create([work = std::move(work), tag] {
        work();
        kestal::happensBefore(tag.get());
    });
    ++running;
    QObject::connect(thread, &QThread::finished, context, [done = std::move(done), tag] {
        kestal::happensAfter(tag.get());
        done();
    });
    // Queued after `done` on the same thread, so counted until `done` has run, and counted
    // off also when `context` went first and `done` never runs.
    QObject::connect(thread, &QThread::finished, thread, [] { --running; });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

int offMainThreadRunning() {
    return running.load();
}
