// The worker's steps with the call-back service: salt, eligibility and topic list,
// call-back request.
#include "service/answer_texts.h"
#include "service/call_thread.h"
#include "service/callback_requests.h"
#include "service/icon_cache.h"
#include "service/key_value.h"
#include "service/request_password.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// A full request password has 24 characters; a shorter one (its cipher text held a zero
// byte) needs a new salt. Ten short ones in a row mean a broken service, not bad luck.
constexpr std::size_t FullPasswordLength = 22;
constexpr int MaxSaltsInARow = 10;
constexpr std::chrono::milliseconds IconBudget{15000};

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
        Write(state_.Salt, written_.Salt, std::string());
        Mirror();
        const Exchange exchange = Get(context_.endpoints.CallbackServiceURL, "");
        if (NoAnswer(exchange, Operation))
            return;
        Write(state_.Salt, written_.Salt,
              kestal::ExtractValue(kestal::SplitLines(exchange.body), "Salt"));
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
    Write(state_.PhoneNumber, written_.PhoneNumber, std::string());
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
    kestal::LevelGroups groups = state_.Groups;
    const std::vector<kestal::TopicEntry> topics = kestal::ReadTopicList(answer, groups);
    Write(state_.Groups, written_.Groups, groups);
    FetchIcons(topics);
    if (!topics.empty()) {
        Write(state_.ParsedTitle, written_.ParsedTitle, topics.back().Title);
        Write(state_.ParsedCode, written_.ParsedCode, topics.back().Code);
        Write(state_.ParsedLevel, written_.ParsedLevel, topics.back().Level);
    }
    Write(state_.PhoneNumber, written_.PhoneNumber,
          kestal::WithoutCountryCode(answer.value("NumTel")));
    Mirror();
    Synchronize([this] { host_.HideLoader(); });
    Synchronize([this, &topics] { host_.BuildCompetenceMenu(topics); });
}

// A cached icon is never fetched again. An icon is cached only when its exchange ended
// normally and it decodes as a small PNG picture; one that failed is not asked for again
// in this run. The icons of one list get IconBudget in all; those not fetched by then
// show as empty squares and are tried at the next start.
void TCallThread::FetchIcons(const std::vector<kestal::TopicEntry>& topics) {
    const auto deadline = std::chrono::steady_clock::now() + IconBudget;
    for (const kestal::TopicEntry& topic : topics) {
        const std::string path = context_.ConfigDir + topic.IconFile;
        std::error_code error;
        if (sessionEnded_ || std::filesystem::exists(path, error) || kestal::IconFailed(path))
            continue;
        kestal::TransportOptions options = context_.transport;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        options.exchangeLimit = std::min(options.exchangeLimit, left);
        const Exchange exchange = left.count() > 0 ? Get(topic.IconUrl, "", options) : Exchange{};
        if (!exchange.complete || !kestal::StoreIcon(path, exchange.body))
            kestal::MarkIconFailed(path);
    }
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
