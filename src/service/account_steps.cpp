// The worker's steps with the account service: token, password reset, login.
#include "service/account_answers.h"
#include "service/account_requests.h"
#include "service/answer_texts.h"
#include "service/call_thread.h"
#include "service/unreadable_answer.h"

#include <algorithm>
#include <string_view>

namespace {

const std::string Forget = "REFORGET";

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

bool holdsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The customer's identity as the login answer gives it. It is written to the settings file
// and shown: a line break in it could add keys of its own to the file, so an identity
// holding any control character makes the answer unreadable.
kestal::LoginIdentity identityOf(const kestal::AccountAnswer& answer) {
    kestal::LoginIdentity identity{answer.Text("user", "id"), answer.Text("user", "civilite"),
                                   answer.Text("user", "nom")};
    for (const std::string* text : {&identity.id, &identity.civilite, &identity.nom}) {
        if (holdsControlCharacter(*text))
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
std::optional<kestal::AccountAnswer> TCallThread::AccountAnswerOf(const Exchange& exchange,
                                                                  const std::string& retryAction) {
    if (NoAnswer(exchange, retryAction))
        return std::nullopt;
    auto answer = kestal::AccountAnswer::Parse(exchange.body);
    Write(state_.JSONRoot, written_.JSONRoot, exchange.body);
    Mirror();
    if (answer.kind() == kestal::AccountAnswer::Kind::NoValue) {
        Fail(kestal::texts::NoJsonValue, retryAction);
        return std::nullopt;
    }
    return answer;
}

void TCallThread::TokenStep() {
    BeginStep("GetToken");
    const Exchange exchange =
        Get(context_.endpoints.AccountServiceURL, kestal::MapsField(kestal::TokenRequestText()));
    const auto answer = AccountAnswerOf(exchange, Forget);
    if (!answer)
        return;
    if (answer->Has("token"))
        token_ = answer->Text("token", "value");
    if (answer->Has("error"))
        Fail("\n\n" + answer->Text("error", "message"), Forget);
}

void TCallThread::ForgetPasswordStep() {
    BeginStep("ForgetPassword");
    const Exchange exchange =
        Post(context_.endpoints.AccountServiceURL,
             kestal::MapsField(kestal::ForgetPasswordRequestText(token_, context_.Edit1Text)));
    const auto answer = AccountAnswerOf(exchange, Forget);
    if (!answer)
        return;
    if (answer->Has("result")) {
        const std::string status = answer->Text("result", "status");
        const std::string message = answer->Text("result", "message");
        const bool sent = status == "200";
        Synchronize([this] { host_.SetMessageBlack(); });
        ShowMessage(sent ? kestal::texts::ResetSent : message);
        if (sent)
            Synchronize([this] { host_.ShowReturnLoginButton(); });
        else
            ArmRetry(Forget);
    }
    if (answer->Has("error")) {
        const std::string message = answer->Text("error", "message");
        // Appended, not inserted in front: GCC 12 at -O3 takes the insert for an overlapping copy.
        Fail(std::string("\n").append(resetErrorText(answer->Text("error", "status"), message)),
             Forget);
    }
}

void TCallThread::LoginStep() {
    BeginStep("LoginEC");
    Write(state_.UserID, written_.UserID, std::string());
    Mirror();
    const Exchange exchange = Post(
        context_.endpoints.AccountServiceURL,
        kestal::MapsField(kestal::LoginRequestText(context_.Edit1Text, context_.Edit2Text.view()))
            .view());
    const auto answer = AccountAnswerOf(exchange, Operation);
    if (!answer)
        return;
    if (answer->Has("user")) {
        const kestal::LoginIdentity identity = identityOf(*answer);
        Synchronize([this, &identity] { host_.AcceptLogin(identity); });
        Write(state_.UserID, written_.UserID, padded(identity.id));
        Mirror();
    }
    if (answer->Has("error")) {
        const std::string message = answer->Text("error", "message");
        const std::string status = answer->Text("error", "status");
        if (status == "400")
            Synchronize([this] { host_.MarkEmailRejected(); });
        Fail("\n\n" + loginErrorText(status, message), "RELOG");
    }
}
