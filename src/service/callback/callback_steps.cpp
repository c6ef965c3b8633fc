// The worker's steps with the call-back service: salt, eligibility and topic list,
// call-back request.
#include "service/answer_texts.h"
#include "service/callback/callback_requests.h"
#include "service/callback/icon_cache.h"
#include "service/callback/request_password.h"
#include "service/log_categories.h"
#include "service/text/key_value.h"
#include "service/worker/call_thread.h"

#include <algorithm>
#include <chrono>

namespace {

// A full request password is the Base64 of a whole 16-byte cipher block: 24 characters, 22
// that carry the block and the padding "==". A cipher text cut at a zero byte keeps 15 bytes
// at most, which Base64 writes in 20 characters, so 22 or more means a full one. A short
// one needs a new salt. Ten short ones in a row mean a broken service, not bad luck.
constexpr std::size_t FullPasswordLength = 22;
constexpr int MaxSaltsInARow = 10;
const char* const Callback = "call-back";

// The service's own text, under two blank lines.
std::string serviceMessage(const kestal::KeyValueIndex& answer) {
    return "\n\n" + answer.value("Message");
}

// A status the window has nothing to show for: only the log says so.
void noteUnknownStatus(const char* operation, const std::string& status) {
    if (status != "OK" && status != "KO")
        qCInfo(kestal::lcCallback)
            << operation << "answer ignored: its Statut is neither OK nor KO";
}

} // namespace

std::string TCallThread::requestPassword() const {
    return kestal::CalculatedPassword(state_.Salt, state_.UserID, context_.keySuffix);
}

TCallThread::StepResult TCallThread::saltStep() {
    for (int salts = 1;; ++salts) {
        beginStep(kestal::Action::GetSalt);
        write(state_.Salt, written_.Salt, std::string());
        mirror();
        const Exchange exchange =
            get(context_.endpoints.CallbackServiceURL, "", requestOptions(Callback, "SALT"));
        if (!answered(exchange, retryOperation_))
            return StepResult::Failed;
        write(state_.Salt, written_.Salt,
              kestal::ExtractValue(kestal::splitLines(exchange.body), "Salt"));
        mirror();
        if (state_.Salt.empty()) {
            qCInfo(kestal::lcCallback) << "SALT answer unreadable: no Salt value";
            return fail(kestal::texts::Unreadable, retryOperation_);
        }
        if (requestPassword().size() >= FullPasswordLength)
            return StepResult::Next;
        if (salts == MaxSaltsInARow) {
            qCInfo(kestal::lcCallback) << "SALT answers unusable:" << MaxSaltsInARow
                                       << "salts in a row gave a short request password";
            return fail(kestal::texts::Unreadable, retryOperation_);
        }
        Synchronize([this] { host_.appendVersionDot(); });
    }
}

TCallThread::StepResult TCallThread::eligibilityStep() {
    beginStep(kestal::Action::GetElig);
    write(state_.PhoneNumber, written_.PhoneNumber, std::string());
    mirror();
    const std::string body = kestal::eligibilityBody(state_.UserID, state_.Salt,
                                                     kestal::formPassword(requestPassword()));
    const Exchange exchange =
        post(context_.endpoints.CallbackServiceURL, body, requestOptions(Callback, "ELIGIBILITE"));
    if (!answered(exchange, retryOperation_))
        return StepResult::Failed;
    const kestal::KeyValueIndex answer(exchange.body);
    const std::string status = answer.value("Statut");
    if (status == "OK" && answer.value("EligibiliteKestalDigital") == "1") {
        readTopics(answer);
        return StepResult::Next;
    }
    if (status == "OK" || status == "KO")
        return stopWith(serviceMessage(answer));
    noteUnknownStatus("ELIGIBILITE", status);
    return StepResult::Done;
}

void TCallThread::readTopics(const kestal::KeyValueIndex& answer) {
    // The whole list is read and checked before the first icon is asked for.
    kestal::LevelGroups groups = state_.Groups;
    const std::vector<kestal::TopicEntry> topics = kestal::readTopicList(answer, groups);
    write(state_.Groups, written_.Groups, groups);
    fetchIcons(topics);
    if (!topics.empty()) {
        write(state_.ParsedTitle, written_.ParsedTitle, topics.back().Title);
        write(state_.ParsedCode, written_.ParsedCode, topics.back().Code);
        write(state_.ParsedLevel, written_.ParsedLevel, topics.back().Level);
    }
    write(state_.PhoneNumber, written_.PhoneNumber,
          kestal::withoutCountryCode(answer.value("NumTel")));
    mirror();
    Synchronize([this] { host_.HideLoader(); });
    Synchronize([this, &topics] { host_.BuildCompetenceMenu(topics); });
}

// Without a settings folder no icon is fetched: there is no cache to keep it in. A cached
// icon is never fetched again. An icon is cached only when its exchange ended
// normally and it decodes as a small PNG picture; one that failed is not asked for again
// in this run. The icons of one list get the context's IconBudget in all; those not
// fetched by then show as empty squares and are tried at the next start. An icon given up
// because its customer left has not failed: the next customer gets it.
void TCallThread::fetchIcons(const std::vector<kestal::TopicEntry>& topics) {
    if (context_.configDir.empty())
        return;
    const auto deadline = std::chrono::steady_clock::now() + context_.iconBudget;
    for (const kestal::TopicEntry& topic : topics) {
        const std::string path = context_.configDir + topic.IconFile;
        if (sessionEnded() || kestal::iconCached(path) || kestal::iconFailed(path))
            continue;
        kestal::TransportOptions options = requestOptions(Callback, "icon");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        options.exchangeLimit = std::min(options.exchangeLimit, left);
        const Exchange exchange = left.count() > 0 ? get(topic.iconUrl, "", options) : Exchange{};
        if (exchange.failure == kestal::network::Failure::Abandoned || sessionEnded())
            continue;
        std::string why = "no complete answer";
        if (exchange.complete && kestal::storeIcon(path, exchange.body, &why))
            continue;
        // The name comes from the service: quoted, with its control characters escaped.
        qCInfo(kestal::lcCallback)
            << "icon" << QString::fromStdString(kestal::iconName(topic.iconUrl))
            << "not stored:" << QString::fromStdString(why);
        kestal::markIconFailed(path);
    }
}

// The last step of its chain: whatever it shows, nothing follows it.
TCallThread::StepResult TCallThread::dringStep() {
    beginStep(kestal::Action::SendDring);
    const std::string body =
        kestal::dringBody(state_.UserID, state_.Salt, kestal::formPassword(requestPassword()),
                          context_.selectedCompetence);
    const Exchange exchange =
        post(context_.endpoints.CallbackServiceURL, body, requestOptions(Callback, "DRING"));
    if (!answered(exchange, retryOperation_))
        return StepResult::Failed;
    const kestal::KeyValueIndex answer(exchange.body);
    const std::string status = answer.value("Statut");
    if (status == "OK") {
        showMessage(serviceMessage(answer));
        Synchronize([this] { host_.ShowQuitButton(); });
    }
    if (status == "KO")
        return fail(serviceMessage(answer), retryOperation_);
    noteUnknownStatus("DRING", status);
    return StepResult::Done;
}
