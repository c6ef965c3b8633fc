#pragma once

#include "service/account_answers.h"
#include "service/call_context.h"
#include "service/call_thread_host.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

// The worker that runs the service calls of one network action: the chain of steps of its
// operation code ("LoginEC", "ForgetPassword", "GetElig", "SendDring", "GetSalt"). It works
// on its own copies of what the chain needs, reaches the window only through blocking
// hand-overs to the main thread, always shows the loader first and hides it last, and
// deletes itself when the chain ends. Nothing waits for it.
class TCallThread final : public QThread {
    Q_OBJECT
public:
    TCallThread(bool CreateSuspended, std::string Operation, kestal::CallContext context,
                kestal::CallThreadHost& host);
    ~TCallThread() override;
    TCallThread(const TCallThread&) = delete;
    TCallThread& operator=(const TCallThread&) = delete;

    void Start() { start(); }
    // Workers created and not yet deleted.
    static int Running() { return running_.load(); }

protected:
    void run() override;

private:
    struct Exchange {
        std::string body;
        std::chrono::milliseconds elapsed{0};
    };

    void Execute();
    bool Runs(std::initializer_list<const char*> codes) const;
    void Synchronize(const std::function<void()>& step);
    void RunStep(const std::string& retryAction, const std::function<void()>& step);

    void TokenStep();
    void ForgetPasswordStep();
    void LoginStep();
    void SaltStep();
    void EligibilityStep();
    void DringStep();
    void ReadTopics(const kestal::KeyValueIndex& answer);
    void FetchIcon(const kestal::TopicEntry& topic);

    void BeginStep(const std::string& actionText);
    Exchange Timed(const std::function<void(std::string&, std::int32_t&)>& send);
    Exchange Get(const std::string& url, const std::string& data);
    Exchange Post(const std::string& url, const std::string& data);
    bool NoAnswer(const Exchange& exchange, const std::string& retryAction);
    std::optional<kestal::AccountAnswer> AccountAnswerOf(const Exchange& exchange,
                                                         const std::string& retryAction);
    void ShowMessage(const std::string& messageText);
    void Fail(const std::string& messageText, const std::string& retryAction);
    void ArmRetry(const std::string& retryAction);
    void StopWith(const std::string& messageText);
    void Mirror();
    std::string RequestPassword() const;

    std::string Operation;
    kestal::CallContext context_;
    kestal::CallThreadHost& host_;
    kestal::CallState state_;
    std::string token_;
    static std::atomic<int> running_;
};
