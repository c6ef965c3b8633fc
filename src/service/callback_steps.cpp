// The worker's steps with the call-back service: salt, eligibility and topic list,
// call-back request.
#include "service/answer_texts.h"
#include "service/call_thread.h"
#include "service/callback_requests.h"
#include "service/icon_cache.h"
#include "service/key_value.h"
#include "service/request_password.h"

#include <filesystem>

namespace {

// A full request password has 24 characters; a shorter one (its cipher text held a zero
// byte) needs a new salt. Ten short ones in a row mean a broken service, not bad luck.
constexpr std::size_t FullPasswordLength = 22;
constexpr int MaxSaltsInARow = 10;

// The service's own text, under two blank lines.
std::string ServiceMessage(const kestal::KeyValueIndex& answer) {
    return "\n\n" + answer.value("Message");
}

} // namespace

std::string TCallThread::RequestPassword() const {
    return kestal::CalculatedPassword(state_.Salt, state_.UserID, context_.KeySuffix);
}

void TCallThread::SaltStep() {
    for (int salts = 1;; ++salts) {
        BeginStep("GetSalt");
        state_.Salt.clear();
        Mirror();
        const Exchange exchange = Get(context_.endpoints.CallbackServiceURL, "");
        if (NoAnswer(exchange, Operation))
            return;
        state_.Salt = kestal::ExtractValue(kestal::SplitLines(exchange.body), "Salt");
        Mirror();
        if (state_.Salt.empty())
            return Fail(kestal::texts::Unreadable, Operation);
        if (RequestPassword().size() >= FullPasswordLength)
            return;
        if (salts == MaxSaltsInARow)
            return Fail(kestal::texts::Unreadable, Operation);
        Synchronize([this] { host_.AppendVersionDot(); });
    }
}

void TCallThread::EligibilityStep() {
    BeginStep("GetElig");
    state_.PhoneNumber.clear();
    Mirror();
    const std::string body = kestal::EligibilityBody(state_.UserID, state_.Salt,
                                                     kestal::FormPassword(RequestPassword()));
    const Exchange exchange = Post(context_.endpoints.CallbackServiceURL, body);
    if (NoAnswer(exchange, Operation))
        return;
    const kestal::KeyValueIndex answer(exchange.body);
    const std::string status = answer.value("Statut");
    if (status == "OK") {
        if (answer.value("EligibiliteKestalDigital") == "1") {
            ReadTopics(answer);
        } else {
            StopWith(ServiceMessage(answer));
        }
    }
    if (status == "KO")
        StopWith(ServiceMessage(answer));
}

void TCallThread::ReadTopics(const kestal::KeyValueIndex& answer) {
    // The whole list is read and checked before the first icon is asked for.
    const auto topics = kestal::ReadTopicList(answer, state_.Groups);
    for (const kestal::TopicEntry& topic : topics)
        FetchIcon(topic);
    if (!topics.empty()) {
        state_.ParsedTitle = topics.back().Title;
        state_.ParsedCode = topics.back().Code;
        state_.ParsedLevel = topics.back().Level;
    }
    state_.PhoneNumber = kestal::WithoutCountryCode(answer.value("NumTel"));
    Mirror();
    Synchronize([this] { host_.HideLoader(); });
    Synchronize([this, &topics] { host_.BuildCompetenceMenu(topics); });
}

// A cached icon is never fetched again; a download that is not a PNG picture leaves no
// file, so that it is tried again next time.
void TCallThread::FetchIcon(const kestal::TopicEntry& topic) {
    const std::string path = context_.ConfigDir + topic.IconFile;
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return;
    const Exchange exchange = Get(topic.IconUrl, "");
    kestal::StoreIcon(path, exchange.body);
}

void TCallThread::DringStep() {
    BeginStep("SendDring");
    const std::string body =
        kestal::DringBody(state_.UserID, state_.Salt, kestal::FormPassword(RequestPassword()),
                          context_.SelectedCompetence);
    const Exchange exchange = Post(context_.endpoints.CallbackServiceURL, body);
    if (NoAnswer(exchange, Operation))
        return;
    const kestal::KeyValueIndex answer(exchange.body);
    const std::string status = answer.value("Statut");
    if (status == "OK") {
        ShowMessage(ServiceMessage(answer));
        Synchronize([this] { host_.ShowQuitButton(); });
    }
    if (status == "KO")
        Fail(ServiceMessage(answer), Operation);
}
