#pragma once

#include "service/callback/topic_list.h"
#include "service/worker/action.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace kestal {

// The worker's own copy of the window state it works with.
struct CallState {
    std::string UserID;
    std::string Salt;
    std::string PhoneNumber;
    std::int32_t RequestStartTime = 0;
    std::string JSONRoot; // the latest account service answer, as received
    std::string ParsedTitle;
    std::string ParsedCode;
    std::int32_t ParsedLevel = 0;
    LevelGroups Groups{};
};

// The fields of the window state that a worker's steps wrote since its last hand-over. A
// field that is not set was not written and stays as the window has it: a worker never
// hands back what it merely copied when it was created.
struct StateChange {
    std::optional<std::string> UserID;
    std::optional<std::string> Salt;
    std::optional<std::string> PhoneNumber;
    std::optional<std::int32_t> RequestStartTime;
    std::optional<std::string> JSONRoot;
    std::optional<std::string> ParsedTitle;
    std::optional<std::string> ParsedCode;
    std::optional<std::int32_t> ParsedLevel;
    std::optional<LevelGroups> Groups;

    bool empty() const {
        return !UserID && !Salt && !PhoneNumber && !RequestStartTime && !JSONRoot && !ParsedTitle &&
               !ParsedCode && !ParsedLevel && !Groups;
    }
};

struct LoginIdentity {
    std::string id;
    std::string civilite;
    std::string nom;
};

// What a worker asks of the window. Every call runs on the main thread while the worker
// waits for it to finish (see TCallThread::Synchronize). A worker belongs to the customer
// session that was in force when it was created; once that session has ended (log-out, or
// a new login), none of its steps reaches the window any more, except hideLoaderOf.
class CallThreadHost {
public:
    virtual ~CallThreadHost() = default;
    virtual QObject* hostObject() = 0; // lives on the main thread

    virtual std::uint64_t currentSession() const = 0;
    // The last step of a worker whose session has ended: the loader goes if it was shown
    // for that session, and stays if a worker of the session in force has shown it since.
    virtual void hideLoaderOf(std::uint64_t session) = 0;

    virtual void ShowLoader() = 0;
    virtual void HideLoader() = 0;
    virtual void ShowActionText(Action step) = 0;
    virtual void ShowMessageText(const std::string& messageText) = 0;
    virtual void ShowRetryButton(Action retryAction) = 0;
    virtual void ShowQuitButton() = 0;
    virtual void BuildCompetenceMenu(const std::vector<TopicEntry>& topics) = 0;

    // A login was accepted: greeting, log-out icon, remembered customer, login controls off.
    virtual void acceptLogin(const LoginIdentity& identity) = 0;
    virtual void markEmailRejected() = 0; // the e-mail field turns red
    virtual void setMessageBlack() = 0;   // the message label's text turns black
    virtual void showReturnLoginButton() = 0;
    virtual void appendVersionDot() = 0; // one more salt was needed
    virtual void mirrorState(const StateChange& change) = 0;
};

} // namespace kestal
