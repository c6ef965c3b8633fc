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
const std::string Exit = "Exit";

// A step that ran on the main thread threw there; the worker takes it as a failed step.
class HandOverFailed : public std::runtime_error {
public:
    HandOverFailed() : std::runtime_error("a step failed on the main thread") {}
};
} // namespace

TCallThread::TCallThread(bool CreateSuspended, std::string operation, kestal::CallContext context,
                         kestal::CallThreadHost& host)
    : Operation(std::move(operation)), context_(std::move(context)), host_(host),
      retryOperation_(Operation) {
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

void TCallThread::Execute() {
    try {
        Synchronize([this] { host_.ShowLoader(); });
    } catch (...) {
        Operation = Exit;
    }
    // Each step with the codes that run it, the retry action of its failures (none: the
    // operation code in force) and the log of the service it speaks to.
    struct Step {
        std::initializer_list<const char*> codes;
        void (TCallThread::*run)();
        const char* retryAction;
        const QLoggingCategory& (*log)();
    };
    const Step steps[] = {
        {{"GetToken", "ForgetPassword"}, &TCallThread::tokenStep, "REFORGET", kestal::lcAccount},
        {{"ForgetPassword"}, &TCallThread::forgetPasswordStep, "REFORGET", kestal::lcAccount},
        {{"LoginEC"}, &TCallThread::loginStep, nullptr, kestal::lcAccount},
        {{"GetSalt", "GetElig", "SendDring", "LoginEC"},
         &TCallThread::saltStep,
         nullptr,
         kestal::lcCallback},
        {{"GetElig", "LoginEC"}, &TCallThread::eligibilityStep, nullptr, kestal::lcCallback},
        {{"SendDring"}, &TCallThread::dringStep, nullptr, kestal::lcCallback},
    };
    for (const Step& step : steps) {
        if (!runs(step.codes))
            continue;
        const std::string retryAction = step.retryAction ? step.retryAction : retryOperation_;
        runStep(retryAction, step.log(), [this, &step] { (this->*step.run)(); });
    }
    try {
        Synchronize([this] { host_.HideLoader(); });
    } catch (...) {
        // The loader stays: nothing else of the window can be trusted to change now.
    }
    if (sessionEnded_)
        handOver([this] { host_.hideLoaderOf(context_.session); });
}

bool TCallThread::runs(std::initializer_list<const char*> codes) const {
    return std::any_of(codes.begin(), codes.end(),
                       [this](const char* code) { return Operation == code; });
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
    if (sessionEnded_)
        Operation = Exit;
}

// An answer the step cannot interpret stops the chain with the generic failure, and the
// log of its service says why; nothing thrown inside a step leaves the worker.
void TCallThread::runStep(const std::string& retryAction, const QLoggingCategory& log,
                          const std::function<void()>& step) {
    try {
        step();
        return;
    } catch (const kestal::UnreadableAnswer& error) {
        // Its words are ours and name the field, never what the answer held.
        qCInfo(log).noquote() << Operation.c_str() << "answer unreadable:" << error.what();
    } catch (const HandOverFailed& error) {
        qCWarning(log).noquote() << Operation.c_str() << "stopped:" << error.what();
    } catch (...) {
        qCWarning(log).noquote() << Operation.c_str() << "stopped by an unexpected error";
    }
    try {
        fail(kestal::texts::Unreadable, retryAction);
    } catch (...) {
        Operation = Exit;
    }
}

void TCallThread::beginStep(const std::string& actionText) {
    Synchronize([this, actionText] { host_.ShowActionText(actionText); });
}

// The transport options of one request: the worker's own, named for the log, and ended at
// once when the customer session of the worker ends.
kestal::TransportOptions TCallThread::requestOptions(const char* service,
                                                     const char* operation) const {
    kestal::TransportOptions options = context_.transport;
    options.label = {service, operation};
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
        Operation = Exit;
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

// An answer that is empty once blanks are removed is no answer: a slow one is reported
// as a time-out, a quick one as a connection problem. Without its network module the
// program can send nothing at all, and says so rather than blame the connection.
bool TCallThread::noAnswer(const Exchange& exchange, const std::string& retryAction) {
    if (!std::all_of(exchange.body.begin(), exchange.body.end(), kestal::isBlank))
        return false;
    if (exchange.failure == kestal::network::Failure::ModuleUnusable) {
        stopIncomplete();
        return true;
    }
    fail(exchange.elapsed > TimeOutReported ? kestal::texts::NoAnswerTimeout
                                            : kestal::texts::NoAnswerConnection,
         retryAction);
    return true;
}

// A retry could never help: the customer can only quit and reinstall.
void TCallThread::stopIncomplete() {
    showMessage(kestal::texts::Incomplete);
    Synchronize([this] { host_.ShowQuitButton(); });
    Operation = Exit;
}

void TCallThread::showMessage(const std::string& messageText) {
    Synchronize([this, messageText] { host_.ShowMessageText(messageText); });
}

// The failure pattern: the message, the retry button armed with `retryAction`, and no
// further step.
void TCallThread::fail(const std::string& messageText, const std::string& retryAction) {
    showMessage(messageText);
    armRetry(retryAction);
}

void TCallThread::armRetry(const std::string& retryAction) {
    Synchronize([this, retryAction] { host_.ShowRetryButton(retryAction); });
    Operation = Exit;
}

// A refusal shown without the retry button still ends the chain.
void TCallThread::stopWith(const std::string& messageText) {
    showMessage(messageText);
    Operation = Exit;
}

// A hand-over of its own, for fields written with nothing to show.
void TCallThread::mirror() {
    Synchronize([] {});
}
