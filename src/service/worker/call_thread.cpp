#include "service/worker/call_thread.h"

#include "service/answer_texts.h"
#include "service/text/blanks.h"
#include "service/work_meter.h"
#include "service/worker/happens_before.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

std::atomic<int> TCallThread::running_{0};

namespace {
constexpr std::chrono::milliseconds TimeOutReported{10000};
const std::string Exit = "Exit";
} // namespace

TCallThread::TCallThread(bool CreateSuspended, std::string operation, kestal::CallContext context,
                         kestal::CallThreadHost& host)
    : Operation(std::move(operation)), context_(std::move(context)), host_(host) {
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
    Synchronize([this] { host_.ShowLoader(); });
    // Each step with the codes that run it and the retry action of its failures (none:
    // the operation code in force).
    struct Step {
        std::initializer_list<const char*> codes;
        void (TCallThread::*run)();
        const char* retryAction;
    };
    const Step steps[] = {
        {{"GetToken", "ForgetPassword"}, &TCallThread::tokenStep, "REFORGET"},
        {{"ForgetPassword"}, &TCallThread::forgetPasswordStep, "REFORGET"},
        {{"LoginEC"}, &TCallThread::loginStep, nullptr},
        {{"GetSalt", "GetElig", "SendDring", "LoginEC"}, &TCallThread::saltStep, nullptr},
        {{"GetElig", "LoginEC"}, &TCallThread::eligibilityStep, nullptr},
        {{"SendDring"}, &TCallThread::dringStep, nullptr},
    };
    for (const Step& step : steps) {
        if (!runs(step.codes))
            continue;
        const std::string retryAction = step.retryAction ? step.retryAction : Operation;
        runStep(retryAction, [this, &step] { (this->*step.run)(); });
    }
    Synchronize([this] { host_.HideLoader(); });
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
// main thread has read it, an order only Qt's own locks create.
void TCallThread::handOver(const std::function<void()>& onMainThread) {
    handedOver_ = &onMainThread;
    kestal::happensBefore(this);
    QMetaObject::invokeMethod(this, "runHandedOver", Qt::BlockingQueuedConnection);
    kestal::happensAfter(this);
}

void TCallThread::runHandedOver() {
    kestal::happensAfter(this);
    (*handedOver_)();
    kestal::happensBefore(this);
}

// Runs `step` on the main thread and waits until it has finished there; the fields the
// worker wrote since the last hand-over reach the window first. When the customer session
// of the worker has ended, neither happens and the chain stops.
void TCallThread::Synchronize(const std::function<void()>& step) {
    if (!sessionEnded_) {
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

// An answer the step cannot interpret stops the chain with the generic failure; nothing
// thrown inside a step leaves the worker.
void TCallThread::runStep(const std::string& retryAction, const std::function<void()>& step) {
    try {
        step();
    } catch (...) { // UnreadableAnswer, and anything else a step throws
        fail(kestal::texts::Unreadable, retryAction);
    }
}

void TCallThread::beginStep(const std::string& actionText) {
    Synchronize([this, actionText] { host_.ShowActionText(actionText); });
}

// One request, with the time it waited for its answer. A worker whose session has ended
// sends nothing (the window is asked just before): it gets no answer.
TCallThread::Exchange
TCallThread::timed(const std::function<bool(std::string&, std::int32_t&)>& send) {
    Exchange exchange;
    Synchronize([] {});
    if (sessionEnded_)
        return exchange;
    const auto start = context_.clock();
    std::int32_t startTime = 0;
    exchange.complete = send(exchange.body, startTime);
    exchange.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(context_.clock() - start);
    write(state_.RequestStartTime, written_.RequestStartTime, startTime);
    mirror();
    return exchange;
}

TCallThread::Exchange TCallThread::get(const std::string& url, const std::string& data,
                                       const kestal::TransportOptions& options) {
    return timed([&](std::string& body, std::int32_t& start) {
        return kestal::ProxyHttpGetURL(options, url, data, body, start);
    });
}

TCallThread::Exchange TCallThread::get(const std::string& url, const std::string& data) {
    return get(url, data, context_.transport);
}

TCallThread::Exchange TCallThread::post(const std::string& url, std::string_view data) {
    return timed([&](std::string& body, std::int32_t& start) {
        return kestal::ProxyHttpPostURL(context_.transport, url, data, body, start);
    });
}

// An answer that is empty once blanks are removed is no answer: a slow one is reported
// as a time-out, a quick one as a connection problem.
bool TCallThread::noAnswer(const Exchange& exchange, const std::string& retryAction) {
    if (!std::all_of(exchange.body.begin(), exchange.body.end(), kestal::isBlank))
        return false;
    fail(exchange.elapsed > TimeOutReported ? kestal::texts::NoAnswerTimeout
                                            : kestal::texts::NoAnswerConnection,
         retryAction);
    return true;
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
