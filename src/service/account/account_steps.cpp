// The worker's steps with the account service: token, password reset, login.
#include "service/account/account_answers.h"
#include "service/account/account_requests.h"
#include "service/answer_texts.h"
#include "service/log_categories.h"
#include "service/text/control_bytes.h"
#include "service/unreadable_answer.h"
#include "service/worker/call_thread.h"

namespace {

using kestal::Action;
constexpr Action Forget = Action::Reforget;
const char* const Account = "account";

std::string resetErrorText(const std::string& status, const std::string& message) {
    if (status == "400")
        return kestal::texts::ResetBadAddress;
    if (status == "403")
        return kestal::texts::ResetSecurity;
    if (status == "401")
        return kestal::texts::ResetUnknownAddress;
    if (status == "500")
        return kestal::texts::ResetNotSent;
    return message;
}

std::string loginErrorText(const std::string& status, const std::string& message) {
    if (status == "400")
        return kestal::texts::LoginBadAddress;
    if (status == "401")
        return kestal::texts::LoginRefused;
    return message;
}

// The customer's identity as the login answer gives it. It is written to the settings file
// and shown: a line break in it could add keys of its own to the file, so an identity
// holding any control character makes the answer unreadable.
kestal::LoginIdentity identityOf(const kestal::AccountAnswer& answer) {
    kestal::LoginIdentity identity{answer.text("user", "id"), answer.text("user", "civilite"),
                                   answer.text("user", "nom")};
    for (const std::string* text : {&identity.id, &identity.civilite, &identity.nom}) {
        if (kestal::holdsControlByte(*text, kestal::ControlSet::C0Only))
            throw kestal::UnreadableAnswer("control character in the customer's identity");
    }
    return identity;
}

std::string padded(std::string id) {
    if (id.size() < 16)
        id.insert(0, 16 - id.size(), ' ');
    return id;
}

} // namespace

// The parsed answer of the account service, or nothing when the step has failed for want
// of an answer (no text, or no JSON value in it).
std::optional<kestal::AccountAnswer> TCallThread::accountAnswerOf(const Exchange& exchange,
                                                                  kestal::Action retryAction) {
    if (!answered(exchange, retryAction))
        return std::nullopt;
    auto answer = kestal::AccountAnswer::parse(exchange.body);
    write(state_.JSONRoot, written_.JSONRoot, exchange.body);
    mirror();
    if (answer.kind() == kestal::AccountAnswer::Kind::NoValue) {
        qCInfo(kestal::lcAccount) << kestal::actionName(Operation)
                                  << "answer unreadable: no JSON value";
        fail(kestal::texts::NoJsonValue, retryAction);
        return std::nullopt;
    }
    return answer;
}

TCallThread::StepResult TCallThread::tokenStep() {
    beginStep(Action::GetToken);
    const Exchange exchange =
        get(context_.endpoints.AccountServiceURL, kestal::mapsField(kestal::tokenRequestText()),
            requestOptions(Account, kestal::actionName(Action::GetToken)));
    const auto answer = accountAnswerOf(exchange, Forget);
    if (!answer)
        return StepResult::Failed;
    if (answer->has("token"))
        token_ = answer->text("token", "value");
    if (answer->has("error"))
        return fail("\n\n" + answer->text("error", "message"), Forget);
    return StepResult::Next;
}

// The last step of its chain: whatever it shows, nothing follows it.
TCallThread::StepResult TCallThread::forgetPasswordStep() {
    beginStep(Action::ForgetPassword);
    const Exchange exchange =
        post(context_.endpoints.AccountServiceURL,
             kestal::mapsField(kestal::forgetPasswordRequestText(token_, context_.email)),
             requestOptions(Account, kestal::actionName(Action::ForgetPassword)));
    const auto answer = accountAnswerOf(exchange, Forget);
    if (!answer)
        return StepResult::Failed;
    StepResult result = StepResult::Done;
    if (answer->has("result")) {
        const std::string status = answer->text("result", "status");
        const std::string message = answer->text("result", "message");
        const bool sent = status == "200";
        Synchronize([this] { host_.setMessageBlack(); });
        showMessage(sent ? kestal::texts::ResetSent : message);
        if (sent)
            Synchronize([this] { host_.showReturnLoginButton(); });
        else
            result = armRetry(Forget);
    }
    if (answer->has("error")) {
        const std::string message = answer->text("error", "message");
        // Appended, not inserted in front: GCC 12 at -O3 takes the insert for an overlapping copy.
        result =
            fail(std::string("\n").append(resetErrorText(answer->text("error", "status"), message)),
                 Forget);
    }
    return result;
}

TCallThread::StepResult TCallThread::loginStep() {
    beginStep(Action::LoginEC);
    write(state_.UserID, written_.UserID, std::string());
    mirror();
    const Exchange exchange =
        post(context_.endpoints.AccountServiceURL,
             kestal::mapsField(kestal::loginRequestText(context_.email, context_.password.view()))
                 .view(),
             requestOptions(Account, kestal::actionName(Action::LoginEC)));
    const auto answer = accountAnswerOf(exchange, Operation);
    if (!answer)
        return StepResult::Failed;
    if (answer->has("user")) {
        const kestal::LoginIdentity identity = identityOf(*answer);
        Synchronize([this, &identity] { host_.acceptLogin(identity); });
        // The customer is logged in and the password field is emptied: a failure of the
        // steps to come is retried from the salt, as for a remembered customer.
        retryOperation_ = Action::GetElig;
        write(state_.UserID, written_.UserID, padded(identity.id));
        mirror();
    }
    if (answer->has("error")) {
        const std::string message = answer->text("error", "message");
        const std::string status = answer->text("error", "status");
        if (status == "400")
            Synchronize([this] { host_.markEmailRejected(); });
        return fail("\n\n" + loginErrorText(status, message), Action::Relog);
    }
    return StepResult::Next;
}
