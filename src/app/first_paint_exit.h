#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <cstdio>

// For start-up measurements (bench/startup): with KESTAL_EXIT_AFTER_FIRST_PAINT set, the
// program prints the monotonic clock once its first frame is painted, then quits. Without
// the variable nothing is installed. Header-only so that the minimal window of the benchmark
// is measured by exactly the same code.
class FirstPaintExit final : public QObject {
public:
    static void InstallIfAsked() {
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

    void report() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-paint-monotonic-ns %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool seen_ = false;
};
