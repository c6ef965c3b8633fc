#pragma once

#include "service/topic_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QObject;

namespace kestal {

// The window state that a worker changes, mirrored into the window at each change.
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

struct LoginIdentity {
    std::string id;
    std::string civilite;
    std::string nom;
};

// What a worker asks of the window. Every call runs on the main thread while the worker
// waits for it to finish (see TCallThread::Synchronize).
class CallThreadHost {
public:
    virtual ~CallThreadHost() = default;
    virtual QObject* HostObject() = 0; // lives on the main thread

    virtual void ShowLoader() = 0;
    virtual void HideLoader() = 0;
    virtual void ShowActionText(const std::string& actionText) = 0;
    virtual void ShowMessageText(const std::string& messageText) = 0;
    virtual void ShowRetryButton(const std::string& retryAction) = 0;
    virtual void ShowQuitButton() = 0;
    virtual void BuildCompetenceMenu(const std::vector<TopicEntry>& topics) = 0;

    // A login was accepted: greeting, log-out icon, remembered customer, login controls off.
    virtual void AcceptLogin(const LoginIdentity& identity) = 0;
    virtual void MarkEmailRejected() = 0; // the e-mail field turns red
    virtual void SetMessageBlack() = 0;   // the message label's text turns black
    virtual void ShowReturnLoginButton() = 0;
    virtual void AppendVersionDot() = 0; // one more salt was needed
    virtual void MirrorState(const CallState& state) = 0;
};

} // namespace kestal
