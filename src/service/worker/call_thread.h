#pragma once

#include "service/account/account_answers.h"
#include "service/worker/action.h"
#include "service/worker/call_context.h"
#include "service/worker/call_thread_host.h"

#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The worker that runs the service calls of one network action: the chain of steps of its
// operation code (LoginEC, ForgetPassword, GetElig, SendDring, GetSalt). It works on its own
// copies of what the chain needs, reaches the window only through blocking hand-overs to the
// main thread, always shows the loader first and hides it last, and deletes itself when the
// chain ends. Nothing waits for it. Once the customer session it was created in has ended,
// it changes nothing in the window and sends nothing more.
class TCallThread final : public QThread {
    Q_OBJECT
public:
    TCallThread(bool CreateSuspended, kestal::Action Operation, kestal::CallContext context,
                kestal::CallThreadHost& host);
    ~TCallThread() override;
    TCallThread(const TCallThread&) = delete;
    TCallThread& operator=(const TCallThread&) = delete;

    void Start();
    // Workers created and not yet deleted.
    static int running() { return running_.load(); }

protected:
    void run() override;

private:
    struct Exchange {
        std::string body;
        std::chrono::milliseconds elapsed{0};
        bool complete = false; // ended normally: not cut by a bound, a break-off or a limit
        kestal::network::Failure failure = kestal::network::Failure::None;
    };

    void Execute();
    void runChain();
    bool runs(std::initializer_list<kestal::Action> codes) const;
    void handOver(const std::function<void()>& onMainThread);
    Q_INVOKABLE void runHandedOver(); // on the main thread, within handOver
    void deleteWhenFinished();
    void Synchronize(const std::function<void()>& step);
    bool sessionEnded();
    // How the chain goes on after a step.
    enum class StepResult {
        Next,   // the next step of the chain runs
        Done,   // the chain has done its work: nothing follows
        Failed, // the chain stopped, and what went wrong is shown
    };
    using Step = StepResult (TCallThread::*)();
    StepResult runStep(kestal::Action retryAction, const QLoggingCategory& log, Step step);

    StepResult tokenStep();
    StepResult forgetPasswordStep();
    StepResult loginStep();
    StepResult saltStep();
    StepResult eligibilityStep();
    StepResult dringStep();
    void readTopics(const kestal::KeyValueIndex& answer);
    void fetchIcons(const std::vector<kestal::TopicEntry>& topics);

    void beginStep(kestal::Action step);
    Exchange timed(const std::function<kestal::ExchangeOutcome(std::string&, std::int32_t&)>& send);
    kestal::TransportOptions requestOptions(const char* service, std::string_view operation) const;
    Exchange get(const std::string& url, const std::string& data,
                 const kestal::TransportOptions& options);
    Exchange post(const std::string& url, std::string_view data,
                  const kestal::TransportOptions& options);
    // Whether the exchange brought an answer to read; when not, the failure is shown.
    bool answered(const Exchange& exchange, kestal::Action retryAction);
    // The helpers that show a failure end the chain with it.
    StepResult stopIncomplete();
    std::optional<kestal::AccountAnswer> accountAnswerOf(const Exchange& exchange,
                                                         kestal::Action retryAction);
    void showMessage(const std::string& messageText);
    StepResult fail(const std::string& messageText, kestal::Action retryAction);
    StepResult armRetry(kestal::Action retryAction);
    StepResult stopWith(const std::string& messageText);
    void mirror();
    std::string requestPassword() const;
    // Sets a field of the worker's state and marks it to be handed to the window.
    template <class T>
    void write(T& field, std::optional<T>& change, T value) {
        field = value;
        change = std::move(value);
    }

    const kestal::Action Operation;
    kestal::CallContext context_;
    kestal::CallThreadHost& host_;
    kestal::CallState state_;
    kestal::StateChange written_; // written since the last hand-over
    bool sessionEnded_ = false;   // once set (on either thread), the chain ends and changes nothing
    // What the main thread runs at the hand-over in progress, and whether it threw there.
    const std::function<void()>* handedOver_ = nullptr;
    bool handOverFailed_ = false;
    // What the retry button repeats after a failure of the steps to come: the operation
    // code, until a login is accepted; the customer is logged in from then on.
    kestal::Action retryOperation_;
    std::string token_;
    static std::atomic<int> running_;
};
