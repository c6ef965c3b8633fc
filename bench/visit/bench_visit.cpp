// Prints figures, asserts nothing: whole visits of the real window (offscreen) against the
// local stand-in of the three services, started in this process. Each visit logs in (menu
// with its icons already cached), opens a group, chooses a topic, clicks "Rappelez-moi !"
// and waits for the service's answer; then it logs out for the next one. The time of each
// phase is split by the work meter of the program (service/work_meter.h) into the time inside
// the transport, the main-thread work of the worker's steps, the menu build, the specified
// waits (the 34-step icon animation, the loader's frames, the settings file written through
// to the disk at each write), the window's deferred repaints, and the rest.
//   bench_visit [visits (default: 20)]
#include "demo-service/demo_server.h"
#include "demo-service/endpoints_file.h"
#include "service/work_meter.h"
#include "service/worker/calls_running.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using kestal::Work;

double ms(std::chrono::nanoseconds time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// Sums the measured work by kind, and keeps the end of the latest hand-over: a phase that
// waits for a worker ends with the worker's last step on the main thread.
class Meter : public kestal::WorkMeter {
public:
    struct Totals {
        std::array<std::chrono::nanoseconds, kestal::WorkKinds> work{};
        Clock::time_point lastHandOverEnd{};
    };

    void add(Work work, Clock::time_point, Clock::time_point end,
             std::chrono::nanoseconds exclusive) override {
        const std::lock_guard lock(mutex_);
        totals_.work[static_cast<int>(work)] += exclusive;
        if (work == Work::HandOver)
            totals_.lastHandOverEnd = std::max(totals_.lastHandOverEnd, end);
    }
    Totals totals() const {
        const std::lock_guard lock(mutex_);
        return totals_;
    }

private:
    mutable std::mutex mutex_;
    Totals totals_;
};

// One phase of one visit: its wall time, what the meter saw meanwhile, and the rest: what
// no kind of measured work accounts for (clicks, the worker's own computing, threads
// starting, hand-overs travelling between the threads).
struct PhaseTimes {
    std::chrono::nanoseconds wall{0};
    std::array<std::chrono::nanoseconds, kestal::WorkKinds> work{};
    std::chrono::nanoseconds rest{0};
};

// In the order of kestal::Work.
constexpr const char* Columns[kestal::WorkKinds] = {"transport", "hand-over",  "menu",
                                                    "animation", "disk write", "paint"};

struct Phase {
    const char* name;
    std::vector<PhaseTimes> runs;
};

// Marks the window's deferred repaints as work of their own: the event that asks for one is
// handed on from inside a measured scope. The repaints of the icon animation stay its own.
class PaintMeter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool repaint =
            event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
        if (!repaint || inside_ || kestal::MeasuredWork::innermost() == Work::Animation)
            return false;
        inside_ = true;
        {
            const kestal::MeasuredWork measured(Work::Paint);
            QCoreApplication::sendEvent(watched, event);
        }
        inside_ = false;
        return true;
    }

private:
    bool inside_ = false;
};

// Runs the event loop until `done` holds, looking every millisecond; false after 30 s.
bool runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
    poll.start();
    return done() || loop.exec() == 0;
}

bool workersGone() {
    return !callsRunning();
}

void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
}

const TCompetenceItem* entryTitled(const TForm1& form, const QString& title) {
    for (const TCompetenceItem& item : form.Competences)
        if (item.Title == title)
            return &item;
    return nullptr;
}

class Visits {
public:
    Visits(TForm1& form, Meter& meter) : form_(form), meter_(meter) {}

    // One whole visit; false when the window did not do what a visit expects.
    bool visit(bool counted) {
        form_.Edit1->setText(QStringLiteral("client@exemple.fr"));
        form_.Edit2->setText(QStringLiteral("orvane2014"));
        const bool done =
            timed(
                counted, 0, true, [&] { click(form_.imgValiderLoginButton); },
                [&] {
                    return !form_.Competences.isEmpty() && !TForm1::visible(form_.LoaderAnim);
                }) &&
            timedClick(counted, 1, "Ma commande", false) &&
            timedClick(counted, 2, "Suivre ma commande", true) &&
            timed(
                counted, 3, true, [&] { click(form_.imgRappelezMoiButton); },
                [&] {
                    return TForm1::visible(form_.imgQuitterButton) &&
                           !TForm1::visible(form_.LoaderAnim);
                });
        // Log-out: the next visit starts at the login screen again.
        click(form_.ChangeUser);
        return done && TForm1::visible(form_.Edit1);
    }

    void print() const {
        std::printf("visit: whole visits of the window against the in-process stand-in, icons "
                    "cached; medians over %zu visits, in ms\n",
                    phases_[0].runs.size());
        std::printf("  %-28s %8s", "phase", "wall");
        for (const char* column : Columns)
            std::printf(" %10s", column);
        std::printf(" %7s\n", "rest");
        PhaseTimes sum;
        for (const Phase& phase : phases_) {
            const PhaseTimes median = medianOf(phase.runs);
            printRow(phase.name, median);
            sum.wall += median.wall;
            for (int k = 0; k < kestal::WorkKinds; ++k)
                sum.work[k] += median.work[k];
            sum.rest += median.rest;
        }
        printRow("whole visit", sum);
        const auto at = [&sum](Work work) { return sum.work[static_cast<int>(work)]; };
        const double ours =
            ms(at(Work::HandOver) + at(Work::MenuBuild) + at(Work::Paint) + sum.rest);
        std::printf("  hand-over + menu + paint + rest per visit: %.2f ms (target: under 5 ms)\n",
                    ours);
        std::printf("result visit_own_ms %.2f\nresult visit_transport_ms %.2f\n"
                    "result visit_waits_ms %.2f\nresult visit_wall_ms %.2f\n",
                    ours, ms(at(Work::Transport)), ms(at(Work::Animation) + at(Work::DiskWrite)),
                    ms(sum.wall));
    }

private:
    // A click on the entry titled `title`: its text for a group, its icon for a topic.
    bool timedClick(bool counted, int phase, const char* title, bool icon) {
        const TCompetenceItem* item = entryTitled(form_, QString::fromUtf8(title));
        if (item == nullptr)
            return false;
        QWidget* target = icon ? static_cast<QWidget*>(item->IconImage) : item->CaptionLabel;
        return timed(
            counted, phase, false, [&] { click(target); }, [] { return true; });
    }

    // Times `act` and the wait for `done`. A phase that waits for a worker ends with the
    // worker's last hand-over, not with the poll that noticed it.
    bool timed(bool counted, int phase, bool waitsForWorker, const std::function<void()>& act,
               const std::function<bool()>& done) {
        const Meter::Totals before = meter_.totals();
        const auto start = Clock::now();
        act();
        if (!runUntil(done))
            return false;
        auto end = Clock::now();
        const Meter::Totals after = meter_.totals();
        if (waitsForWorker)
            end = std::min(end, after.lastHandOverEnd);
        if (!runUntil(workersGone))
            return false;
        if (!counted)
            return true;
        PhaseTimes times;
        times.wall = end - start;
        times.rest = times.wall;
        for (int k = 0; k < kestal::WorkKinds; ++k) {
            times.work[k] = after.work[k] - before.work[k];
            times.rest -= times.work[k];
        }
        phases_[phase].runs.push_back(times);
        return true;
    }

    static void printRow(const char* name, const PhaseTimes& times) {
        std::printf("  %-28s %8.2f", name, ms(times.wall));
        for (const auto time : times.work)
            std::printf(" %10.2f", ms(time));
        std::printf(" %7.2f\n", ms(times.rest));
    }

    static PhaseTimes medianOf(std::vector<PhaseTimes> runs) {
        PhaseTimes median;
        auto pick = [&](auto get) {
            std::vector<std::chrono::nanoseconds> values;
            for (const PhaseTimes& run : runs)
                values.push_back(get(run));
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        // Each column is the median of its own, so the columns need not add up to the wall.
        median.wall = pick([](const PhaseTimes& t) { return t.wall; });
        for (int k = 0; k < kestal::WorkKinds; ++k)
            median.work[k] = pick([k](const PhaseTimes& t) { return t.work[k]; });
        median.rest = pick([](const PhaseTimes& t) { return t.rest; });
        return median;
    }

    TForm1& form_;
    Meter& meter_;
    std::array<Phase, 4> phases_{{{"login to menu", {}},
                                  {"a group", {}},
                                  {"a topic", {}},
                                  {"\"Rappelez-moi !\" to answer", {}}}};
};

// The stand-in services with a state folder of their own; their log stays in memory.
struct StandIn {
    QTemporaryDir state;
    std::ostringstream log;
    std::unique_ptr<kestal::demo::DemoServer> server;

    StandIn() {
        kestal::demo::DemoOptions options;
        options.stateDir = state.path().toStdString();
        server = std::make_unique<kestal::demo::DemoServer>(options, log);
        kestal::demo::pointClientAt(server->endpoints());
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int visits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    kestal::test::TempConfigDir config;
    StandIn standIn;
    Meter meter;
    kestal::InstalledWorkMeter.store(&meter);

    TForm1 form;
    PaintMeter paintMeter;
    form.show();
    // Deferred repaints are asked of the window widget, exposures of its native window.
    form.installEventFilter(&paintMeter);
    form.windowHandle()->installEventFilter(&paintMeter);
    if (!QTest::qWaitForWindowExposed(&form) ||
        !runUntil([&] { return !form.FadeInTimer->isActive(); })) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    Visits run(form, meter);
    // The first visit fills the icon cache; it is not counted.
    for (int i = 0; i <= visits; ++i) {
        if (!run.visit(i > 0)) {
            std::fprintf(stderr, "visit %d did not go as expected\n", i);
            return 1;
        }
    }
    kestal::InstalledWorkMeter.store(nullptr);
    run.print();
    return 0;
}
