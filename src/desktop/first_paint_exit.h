#pragma once

#include "service/system/process_usage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <cstdio>

// For start-up measurements (bench/startup): with KESTAL_EXIT_AFTER_FIRST_PAINT set, the
// program prints the monotonic clock, its peak resident memory and the processor time it
// used so far once its first frame is painted, then quits. Without the variable nothing is
// installed. Header-only so that the minimal window of the benchmark is measured by exactly the
// same code.
class FirstPaintExit final : public QObject {
public:
    static void installIfAsked() {
        if (!qEnvironmentVariableIsSet("KESTAL_EXIT_AFTER_FIRST_PAINT"))
            return;
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(new FirstPaintExit(app));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Queued, so that the whole frame (every child too) is painted and flushed first.
            QMetaObject::invokeMethod(
                this, [this] { report(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    // The memory is read here rather than when the program has ended: what a program loads
    // once its first frame is on screen (the client's network module) is not part of its
    // start. The processor time (user and system) shows the start's own work also on a busy
    // machine, where the time on the clock mostly shows how long the program waited.
    void report() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const kestal::sys::ProcessUsage usage = kestal::sys::processUsage();
        std::printf("first-paint-monotonic-ns %lld first-paint-peak-rss-kb %ld "
                    "first-paint-cpu-us %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    usage.peakResidentKb, usage.cpuMicroseconds);
        // NOLINTNEXTLINE(cert-err33-c): a lost line fails the benchmark that reads it, not the run
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool seen_ = false;
};
