// Prints figures, asserts nothing: one client process, the real window on the offscreen
// platform, makes whole visits against the local stand-in of the services, started in the
// same process: log in, the topic menu, a group, a topic, "Rappelez-moi !", the service's
// answer, log out; again. Resident memory every 100 visits; open descriptors and live
// threads before the first visit and after the last.
//   build/bench/soak/bench_soak [visits]      (default 1000)
#include "demo-service/demo_server.h"
#include "demo-service/endpoints_file.h"
#include "process_holdings.h"
#include "service/worker/calls_running.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>

namespace {

// Milliseconds, and a ceiling rather than a delay: settle() returns as soon as its condition
// holds, so only a stuck step costs the whole 30 s.
constexpr int StepWait = 30000;
// Compared whole with MessageLabel's text, the two leading line breaks included; if the service's
// wording changes, visits fail at "answer".
const QString Answer = QStringLiteral("\n\nVotre demande de rappel a bien été enregistrée.");

void printKinds(const char* what, const std::map<QString, int>& before,
                const std::map<QString, int>& after) {
    // Joins the two readings by kind. A kind found in only one of them keeps 0 on the other side,
    // so something left over prints as "0 -> 2" and something gone as "3 -> 0".
    std::map<QString, std::pair<int, int>> rows;
    for (const auto& [kind, n] : before)
        rows[kind].first = n;
    for (const auto& [kind, n] : after)
        rows[kind].second = n;
    for (const auto& [kind, counts] : rows)
        if (counts.first || counts.second)
            std::printf("    %-9s %-40s %3d -> %3d\n", what, qPrintable(kind.left(40)),
                        counts.first, counts.second);
}

// The stand-in, its request log thrown away (a thousand visits would fill it).
class StandIn {
public:
    StandIn() : discard_(nullptr) {
        kestal::demo::DemoOptions options;
        options.stateDir = state_.path().toStdString();
        server_ = std::make_unique<kestal::demo::DemoServer>(options, discard_);
        kestal::demo::pointClientAt(server_->endpoints());
    }

private:
    // Declared ahead of server_ because members are destroyed in reverse order: the server goes
    // first, then the stream it logs to, and the folder it works in last.
    QTemporaryDir state_;
    std::ostream discard_;
    std::unique_ptr<kestal::demo::DemoServer> server_;
};

// False when the control is not on show, which step() in visit() turns into a named failure. The
// visibility test must stay ahead of rect(), since rowTitled() can hand over a null pointer.
bool click(QWidget* control) {
    if (!TForm1::visible(control))
        return false;
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

// The first entry with this title wins; null when the menu has none. `icon` chooses which of the
// row's two widgets takes the click.
QWidget* rowTitled(const TForm1& form, const QString& title, bool icon) {
    for (const TCompetenceItem& item : form.Competences)
        if (item.Title == title)
            return icon ? static_cast<QWidget*>(item.IconImage) : item.CaptionLabel;
    return nullptr;
}

// Events run until `done` holds and every worker has ended and gone.
bool settle(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] { return done() && !callsRunning(); }, StepWait);
}

// One whole visit; false, with the step named, when it could not be made.
bool visit(TForm1& form, const char*& failedStep) {
    // Keeps the first failing name only. The && chain below stops there, so no later click lands
    // on a page that never came; failedStep must be null on entry.
    auto step = [&](const char* name, bool ok) {
        if (!ok && !failedStep)
            failedStep = name;
        return ok;
    };
    // keyClicks sends keystrokes and clears nothing itself, so a visit depends on the state in
    // which the previous log-out left the two fields.
    QTest::keyClicks(form.Edit1, QStringLiteral("client@exemple.fr"));
    QTest::keyClicks(form.Edit2, QStringLiteral("orvane2014"));
    return step("login", click(form.imgValiderLoginButton)) &&
           step("menu", settle([&] {
                    // The label alone is not enough: the next two steps look up their rows in
                    // Competences.
                    return TForm1::visible(form.CompChooseLabel) && !form.Competences.isEmpty();
                })) &&
           step("group", click(rowTitled(form, "Ma commande", false))) &&
           step("topic", click(rowTitled(form, "Suivre ma commande", true))) &&
           step("call-back", click(form.imgRappelezMoiButton)) &&
           step("answer", settle([&] {
                              // Only the end of the loading is waited for. The text is compared
                              // once afterwards, so a wrong answer fails at once instead of using
                              // up StepWait.
                              return TForm1::visible(form.imgQuitterButton) &&
                                     !TForm1::visible(form.LoaderAnim);
                          }) &&
                              form.MessageLabel->text() == Answer) &&
           step("log-out", click(form.ChangeUser) && TForm1::visible(form.Edit1));
}

// Any box that opens would wait for a click for ever: it is closed, and counted.
class BoxCloser {
public:
    BoxCloser() {
        // A modal box runs an event loop of its own, in which this timer still fires; reject()
        // ends that loop and lets the interrupted step go on. Boxes stacked on one another go one
        // per tick.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++closed;
                box->reject();
            }
        });
        timer_.start(50);
    }
    // Reported in the summary only; a closed box does not by itself make a visit fail.
    int closed = 0;

private:
    QTimer timer_;
};

} // namespace

int main(int argc, char* argv[]) {
    // Must come before the QApplication, which picks its platform plugin while it is being built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // atoi gives 0 for text that is no number, so "abc" and "-5" both lead to a single visit.
    const int visits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    kestal::test::TempConfigDir config;
    // Built before the form and destroyed after it, so the services are there for the form's whole
    // life.
    StandIn standIn;
    BoxCloser boxes;
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(500); // the fade-in
    const Holdings before = holdings();
    std::printf("%d whole visits of one client against the stand-in (target: resident "
                "memory within 5 %% of its value after visit 100; nothing left over)\n",
                visits);
    std::printf("  before the first visit: %6.1f MB resident\n", residentMb());
    const auto start = std::chrono::steady_clock::now();
    // Set at visit 100, the first visit that prints a percentage, hence before any division by it.
    // If it is 120 MB, a later 126 MB prints as +5.0 %.
    double atHundred = 0;
    int failed = 0;
    for (int n = 1; n <= visits; ++n) {
        const char* failedStep = nullptr;
        if (!visit(form, failedStep)) {
            ++failed;
            std::printf("  visit %d failed at: %s\n", n, failedStep);
            // Goes back to the login page if the control is on show, then lets the workers finish,
            // so that one failure does not spoil the next visit.
            click(form.ChangeUser);
            settle([] { return true; });
        }
        if (n % 100 == 0) {
            const double mb = residentMb();
            if (n == 100)
                atHundred = mb;
            std::printf("  after visit %4d: %6.1f MB resident (%+5.1f %% against visit 100)\n", n,
                        mb, 100.0 * (mb - atHundred) / atHundred);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Waits for the last visit's workers; otherwise their threads could still be alive in the
    // final reading.
    settle([] { return true; });
    const Holdings after = holdings();
    std::printf("  %d visits in %.0f s (%.0f ms each), %d failed, %d boxes closed\n", visits,
                seconds, 1000.0 * seconds / visits, failed, boxes.closed);
    std::printf("  open descriptors: %d before, %d after; live threads: %d before, %d after\n",
                before.count(before.descriptors), after.count(after.descriptors),
                before.count(before.threads), after.count(after.threads));
    printKinds("fd", before.descriptors, after.descriptors);
    printKinds("thread", before.threads, after.threads);
    // Compares kind by kind, not just totals: one pipe fewer and one socket more still leads to
    // the second reading.
    if (after.descriptors == before.descriptors && after.threads == before.threads)
        return 0;
    // Qt's own thread pool, which scales pictures, keeps idle threads for a while.
    const int expiry = QThreadPool::globalInstance()->expiryTimeout();
    // One second past the expiry, so that threads idle since the last visit have had time to go:
    // an expiry of 30000 ms makes a wait of 31 s.
    QTest::qWait(expiry + 1000);
    const Holdings later = holdings();
    std::printf("  %.0f s later (Qt's thread pool keeps idle threads %d ms): descriptors %d, "
                "threads %d\n",
                (expiry + 1000) / 1000.0, expiry, later.count(later.descriptors),
                later.count(later.threads));
    printKinds("fd", before.descriptors, later.descriptors);
    printKinds("thread", before.threads, later.threads);
    return 0;
}
