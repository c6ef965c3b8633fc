#include "service/call_thread.h"

#include "service/answer_texts.h"
#include "service/blanks.h"
#include "service/happens_before.h"
#include "service/work_meter.h"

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
    state_.UserID = context_.UserID;
    state_.Salt = context_.Salt;
    state_.Groups = context_.Groups;
    // The object lives where the window does: its hand-overs run there.
    moveToThread(host_.HostObject()->thread());
    connect(this, &QThread::finished, this, &TCallThread::DeleteWhenFinished, Qt::DirectConnection);
    if (!CreateSuspended)
        Start();
}

// Runs on the main thread, from the deleteLater of DeleteWhenFinished: everything the
// worker did with this object is over by then.
TCallThread::~TCallThread() {
    kestal::HappensAfter(this);
    --running_;
}

// What the creator set up is there before the thread runs.
void TCallThread::Start() {
    kestal::HappensBefore(this);
    start();
}

void TCallThread::run() {
    kestal::HappensAfter(this);
    Execute();
    // The password lives no longer than the chain that sent it.
    context_.Edit2Text.clear();
}

// On the worker thread, as it emits finished after run(). Asked for from here, the deletion
// comes after all the worker did with this object; through a queued connection, Qt would
// still read the object on this thread after the last mark our code can set.
void TCallThread::DeleteWhenFinished() {
    kestal::HappensBefore(this);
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
        {{"GetToken", "ForgetPassword"}, &TCallThread::TokenStep, "REFORGET"},
        {{"ForgetPassword"}, &TCallThread::ForgetPasswordStep, "REFORGET"},
        {{"LoginEC"}, &TCallThread::LoginStep, nullptr},
        {{"GetSalt", "GetElig", "SendDring", "LoginEC"}, &TCallThread::SaltStep, nullptr},
        {{"GetElig", "LoginEC"}, &TCallThread::EligibilityStep, nullptr},
        {{"SendDring"}, &TCallThread::DringStep, nullptr},
    };
    for (const Step& step : steps) {
        if (!Runs(step.codes))
            continue;
        const std::string retryAction = step.retryAction ? step.retryAction : Operation;
        RunStep(retryAction, [this, &step] { (this->*step.run)(); });
    }
    Synchronize([this] { host_.HideLoader(); });
    if (sessionEnded_)
        HandOver([this] { host_.HideLoaderOf(context_.Session); });
}

bool TCallThread::Runs(std::initializer_list<const char*> codes) const {
    return std::any_of(codes.begin(), codes.end(),
                       [this](const char* code) { return Operation == code; });
}

// Runs `onMainThread` on the main thread and waits until it has finished there. The worker
// and the main thread take turns: each sees all the other did before its turn. The call
// goes by name: a lambda would travel in a slot object that this thread frees after the
// main thread has read it, an order only Qt's own locks create.
void TCallThread::HandOver(const std::function<void()>& onMainThread) {
    handedOver_ = &onMainThread;
    kestal::HappensBefore(this);
    QMetaObject::invokeMethod(this, "RunHandedOver", Qt::BlockingQueuedConnection);
    kestal::HappensAfter(this);
}

void TCallThread::RunHandedOver() {
    kestal::HappensAfter(this);
    (*handedOver_)();
    kestal::HappensBefore(this);
}

// Runs `step` on the main thread and waits until it has finished there; the fields the
// worker wrote since the last hand-over reach the window first. When the customer session
// of the worker has ended, neither happens and the chain stops.
void TCallThread::Synchronize(const std::function<void()>& step) {
    if (!sessionEnded_) {
        HandOver([this, &step] {
            const kestal::MeasuredWork measured(kestal::Work::HandOver);
            if (host_.CurrentSession() != context_.Session) {
                sessionEnded_ = true;
                return;
            }
            if (!written_.empty())
                host_.MirrorState(std::exchange(written_, {}));
            step();
        });
    }
    if (sessionEnded_)
        Operation = Exit;
}

// An answer the step cannot interpret stops the chain with the generic failure; nothing
// thrown inside a step leaves the worker.
void TCallThread::RunStep(const std::string& retryAction, const std::function<void()>& step) {
    try {
        step();
    } catch (...) { // UnreadableAnswer, and anything else a step throws
        Fail(kestal::texts::Unreadable, retryAction);
    }
}

void TCallThread::BeginStep(const std::string& actionText) {
    Synchronize([this, actionText] { host_.ShowActionText(actionText); });
}

// One request, with the time it waited for its answer. A worker whose session has ended
// sends nothing (the window is asked just before): it gets no answer.
TCallThread::Exchange
TCallThread::Timed(const std::function<bool(std::string&, std::int32_t&)>& send) {
    Exchange exchange;
    Synchronize([] {});
    if (sessionEnded_)
        return exchange;
    const auto start = context_.Clock();
    std::int32_t startTime = 0;
    exchange.complete = send(exchange.body, startTime);
    exchange.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(context_.Clock() - start);
    Write(state_.RequestStartTime, written_.RequestStartTime, startTime);
    Mirror();
    return exchange;
}

TCallThread::Exchange TCallThread::Get(const std::string& url, const std::string& data,
                                       const kestal::TransportOptions& options) {
    return Timed([&](std::string& body, std::int32_t& start) {
        return kestal::ProxyHttpGetURL(options, url, data, body, start);
    });
}

TCallThread::Exchange TCallThread::Get(const std::string& url, const std::string& data) {
    return Get(url, data, context_.transport);
}

TCallThread::Exchange TCallThread::Post(const std::string& url, std::string_view data) {
    return Timed([&](std::string& body, std::int32_t& start) {
        return kestal::ProxyHttpPostURL(context_.transport, url, data, body, start);
    });
}

// An answer that is empty once blanks are removed is no answer: a slow one is reported
// as a time-out, a quick one as a connection problem.
bool TCallThread::NoAnswer(const Exchange& exchange, const std::string& retryAction) {
    if (!std::all_of(exchange.body.begin(), exchange.body.end(), kestal::isBlank))
        return false;
    Fail(exchange.elapsed > TimeOutReported ? kestal::texts::NoAnswerTimeout
                                            : kestal::texts::NoAnswerConnection,
         retryAction);
    return true;
}

void TCallThread::ShowMessage(const std::string& messageText) {
    Synchronize([this, messageText] { host_.ShowMessageText(messageText); });
}

// The failure pattern: the message, the retry button armed with `retryAction`, and no
// further step.
void TCallThread::Fail(const std::string& messageText, const std::string& retryAction) {
    ShowMessage(messageText);
    ArmRetry(retryAction);
}

void TCallThread::ArmRetry(const std::string& retryAction) {
    Synchronize([this, retryAction] { host_.ShowRetryButton(retryAction); });
    Operation = Exit;
}

// A refusal shown without the retry button still ends the chain.
void TCallThread::StopWith(const std::string& messageText) {
    ShowMessage(messageText);
    Operation = Exit;
}

// A hand-over of its own, for fields written with nothing to show.
void TCallThread::Mirror() {
    Synchronize([] {});
}
