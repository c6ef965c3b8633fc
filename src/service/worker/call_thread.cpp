#include "service/worker/call_thread.h"

#include "service/answer_texts.h"
#include "service/log_categories.h"
#include "service/text/blanks.h"
#include "service/unreadable_answer.h"
#include "service/work_meter.h"
#include "service/worker/happens_before.h"

#include <QMetaObject>
#include <algorithm>
#include <stdexcept>
#include <utility>

std::atomic<int> TCallThread::running_{0};

namespace {
constexpr std::chrono::milliseconds TimeOutReported{10000};

// A step that ran on the main thread threw there; the worker takes it as a failed step.
class HandOverFailed : public std::runtime_error {
public:
    HandOverFailed() : std::runtime_error("a step failed on the main thread") {}
};
} // namespace

TCallThread::TCallThread(bool CreateSuspended, kestal::Action operation,
                         kestal::CallContext context, kestal::CallThreadHost& host)
    : Operation(operation), context_(std::move(context)), host_(host), retryOperation_(Operation) {
    ++running_;
    // The worker's own copies; only what its steps write goes back to the window.
    state_.UserID = context_.userId;
    state_.Salt = context_.salt;
    state_.Groups = context_.levelGroups;
    // The object lives where the window does: its hand-overs run there.
    moveToThread(host_.hostObject()->thread());
    connect(this, &QThread::finished, this, &TCallThread::deleteWhenFinished, Qt::DirectConnection);
    if (!CreateSuspended)
        Start();
}

// Runs on the main thread, from the deleteLater of deleteWhenFinished: everything the
// worker did with this object is over by then.
TCallThread::~TCallThread() {
    kestal::happensAfter(this);
    --running_;
}

// What the creator set up is there before the thread runs.
void TCallThread::Start() {
    kestal::happensBefore(this);
    start();
}

void TCallThread::run() {
    kestal::happensAfter(this);
    Execute();
    // The password lives no longer than the chain that sent it.
    context_.password.clear();
}

// On the worker thread, as it emits finished after run(). Asked for from here, the deletion
// comes after all the worker did with this object; through a queued connection, Qt would
// still read the object on this thread after the last mark our code can set.
void TCallThread::deleteWhenFinished() {
    kestal::happensBefore(this);
    deleteLater();
}

// The loader first, the chain of steps, the loader last; the chain ends after the first
// step that says so, and when the worker's customer session ends.
void TCallThread::Execute() {
    bool loaderShown = false;
    try {
        Synchronize([this] { host_.ShowLoader(); });
        loaderShown = !sessionEnded_;
    } catch (...) {
        // Nothing of the window can be trusted to change now: no step runs.
    }
    if (loaderShown)
        runChain();
    try {
        Synchronize([this] { host_.HideLoader(); });
    } catch (...) {
        // The loader stays: nothing else of the window can be trusted to change now.
    }
    if (sessionEnded_)
        handOver([this] { host_.hideLoaderOf(context_.session); });
}

void TCallThread::runChain() {
    using kestal::Action;
    // Each step with the codes that run it, the retry action of its failures (none: the
    // operation code in force) and the log of the service it speaks to.
    struct ChainStep {
        std::initializer_list<Action> codes;
        Step run;
        std::optional<Action> retryAction;
        const QLoggingCategory& (*log)();
    };
    const ChainStep steps[] = {
        {{Action::GetToken, Action::ForgetPassword},
         &TCallThread::tokenStep,
         Action::Reforget,
         kestal::lcAccount},
        {{Action::ForgetPassword},
         &TCallThread::forgetPasswordStep,
         Action::Reforget,
         kestal::lcAccount},
        {{Action::LoginEC}, &TCallThread::loginStep, std::nullopt, kestal::lcAccount},
        {{Action::GetSalt, Action::GetElig, Action::SendDring, Action::LoginEC},
         &TCallThread::saltStep,
         std::nullopt,
         kestal::lcCallback},
        {{Action::GetElig, Action::LoginEC},
         &TCallThread::eligibilityStep,
         std::nullopt,
         kestal::lcCallback},
        {{Action::SendDring}, &TCallThread::dringStep, std::nullopt, kestal::lcCallback},
    };
    for (const ChainStep& step : steps) {
        if (!runs(step.codes))
            continue;
        if (runStep(step.retryAction.value_or(retryOperation_), step.log(), step.run) !=
            StepResult::Next)
            return;
    }
}

bool TCallThread::runs(std::initializer_list<kestal::Action> codes) const {
    return std::find(codes.begin(), codes.end(), Operation) != codes.end();
}

// Runs `onMainThread` on the main thread and waits until it has finished there. The worker
// and the main thread take turns: each sees all the other did before its turn. The call
// goes by name: a lambda would travel in a slot object that this thread frees after the
// main thread has read it, an order only Qt's own locks create. What the main thread
// throws stays there and comes back here as HandOverFailed.
void TCallThread::handOver(const std::function<void()>& onMainThread) {
    handedOver_ = &onMainThread;
    handOverFailed_ = false;
    kestal::happensBefore(this);
    QMetaObject::invokeMethod(this, "runHandedOver", Qt::BlockingQueuedConnection);
    kestal::happensAfter(this);
    if (handOverFailed_)
        throw HandOverFailed();
}

void TCallThread::runHandedOver() {
    kestal::happensAfter(this);
    try {
        (*handedOver_)();
    } catch (...) {
        // Nothing thrown by a step may reach Qt's event loop.
        handOverFailed_ = true;
    }
    kestal::happensBefore(this);
}

// Whether the customer session of the worker has ended, as far as this thread can tell
// without a hand-over.
bool TCallThread::sessionEnded() {
    if (!sessionEnded_ && context_.sessionEnded())
        sessionEnded_ = true;
    return sessionEnded_;
}

// Runs `step` on the main thread and waits until it has finished there; the fields the
// worker wrote since the last hand-over reach the window first. When the customer session
// of the worker has ended, neither happens and the chain stops.
void TCallThread::Synchronize(const std::function<void()>& step) {
    if (!sessionEnded()) {
        handOver([this, &step] {
            const kestal::MeasuredWork measured(kestal::Work::HandOver);
            if (host_.currentSession() != context_.session) {
                sessionEnded_ = true;
                return;
            }
            if (!written_.empty())
                host_.mirrorState(std::exchange(written_, {}));
            step();
        });
    }
}

// How the chain goes on after `step`: as the step says, but not once the customer session
// has ended. An answer the step cannot interpret ends the chain with the generic failure,
// and the log of its service says why; nothing thrown inside a step leaves the worker.
TCallThread::StepResult TCallThread::runStep(kestal::Action retryAction,
                                             const QLoggingCategory& log, Step step) {
    try {
        const StepResult result = (this->*step)();
        return sessionEnded() ? StepResult::Done : result;
    } catch (const kestal::UnreadableAnswer& error) {
        // Its words are ours and name the field, never what the answer held.
        qCInfo(log) << kestal::actionName(Operation) << "answer unreadable:" << error.what();
    } catch (const HandOverFailed& error) {
        qCWarning(log) << kestal::actionName(Operation) << "stopped:" << error.what();
    } catch (...) {
        qCWarning(log) << kestal::actionName(Operation) << "stopped by an unexpected error";
    }
    try {
        fail(kestal::texts::Unreadable, retryAction);
    } catch (...) {
        // The chain ends all the same.
    }
    return StepResult::Failed;
}

void TCallThread::beginStep(kestal::Action step) {
    Synchronize([this, step] { host_.ShowActionText(step); });
}

// The transport options of one request: the worker's own, named for the log, and ended at
// once when the customer session of the worker ends.
kestal::TransportOptions TCallThread::requestOptions(const char* service,
                                                     std::string_view operation) const {
    kestal::TransportOptions options = context_.transport;
    options.label = {service, std::string(operation)};
    if (context_.sessions) {
        options.abandoned = [sessions = context_.sessions, session = context_.session] {
            return sessions->current() != session;
        };
    }
    return options;
}

// One request, with the time it waited for its answer. A worker whose session has ended
// sends nothing: it gets no answer.
TCallThread::Exchange TCallThread::timed(
    const std::function<kestal::ExchangeOutcome(std::string&, std::int32_t&)>& send) {
    Exchange exchange;
    if (sessionEnded()) {
        exchange.failure = kestal::network::Failure::Abandoned;
        return exchange;
    }
    const auto start = context_.clock();
    std::int32_t startTime = 0;
    const kestal::ExchangeOutcome outcome = send(exchange.body, startTime);
    exchange.complete = outcome.complete;
    exchange.failure = outcome.failure;
    exchange.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(context_.clock() - start);
    write(state_.RequestStartTime, written_.RequestStartTime, startTime);
    mirror();
    return exchange;
}

TCallThread::Exchange TCallThread::get(const std::string& url, const std::string& data,
                                       const kestal::TransportOptions& options) {
    return timed([&](std::string& body, std::int32_t& start) {
        return kestal::sendGet(options, url, data, body, start);
    });
}

TCallThread::Exchange TCallThread::post(const std::string& url, std::string_view data,
                                        const kestal::TransportOptions& options) {
    return timed([&](std::string& body, std::int32_t& start) {
        return kestal::sendPost(options, url, data, body, start);
    });
}

// Whether the exchange brought an answer: one that is empty once blanks are removed is none,
// and is shown as a failure. A slow one is reported as a time-out, a quick one as a
// connection problem. Without its network module the program can send nothing at all, and
// says so rather than blame the connection.
bool TCallThread::answered(const Exchange& exchange, kestal::Action retryAction) {
    if (!kestal::isBlankText(exchange.body))
        return true;
    if (exchange.failure == kestal::network::Failure::ModuleUnusable)
        stopIncomplete();
    else
        fail(exchange.elapsed > TimeOutReported ? kestal::texts::NoAnswerTimeout
                                                : kestal::texts::NoAnswerConnection,
             retryAction);
    return false;
}

// A retry could never help: the customer can only quit and reinstall.
TCallThread::StepResult TCallThread::stopIncomplete() {
    showMessage(kestal::texts::Incomplete);
    Synchronize([this] { host_.ShowQuitButton(); });
    return StepResult::Failed;
}

void TCallThread::showMessage(const std::string& messageText) {
    Synchronize([this, messageText] { host_.ShowMessageText(messageText); });
}

// The failure pattern: the message, and the retry button armed with `retryAction`.
TCallThread::StepResult TCallThread::fail(const std::string& messageText,
                                          kestal::Action retryAction) {
    showMessage(messageText);
    return armRetry(retryAction);
}

TCallThread::StepResult TCallThread::armRetry(kestal::Action retryAction) {
    Synchronize([this, retryAction] { host_.ShowRetryButton(retryAction); });
    return StepResult::Failed;
}

// A refusal shown without the retry button.
TCallThread::StepResult TCallThread::stopWith(const std::string& messageText) {
    showMessage(messageText);
    return StepResult::Failed;
}

// A hand-over of its own, for fields written with nothing to show.
void TCallThread::mirror() {
    Synchronize([] {});
}
