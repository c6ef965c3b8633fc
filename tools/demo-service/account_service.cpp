#include "demo-service/account_service.h"

#include "demo-service/demo_accounts.h"
#include "demo-service/form_fields.h"
#include "demo-service/request_text.h"
#include "demo-service/service_host.h"
#include "service/transport/url_encoding.h"

#include <optional>

namespace kestal::demo {
namespace {

using nlohmann::json;

json errorBody(int status, const std::string& message) {
    return {{"error", {{"status", std::to_string(status)}, {"message", message}}}};
}

// A member read as text: a string as it is, a number in decimal.
std::optional<std::string> textMember(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number())
        return it->dump();
    return std::nullopt;
}

std::string queryOf(const std::string& target) {
    const std::size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

// Something between "@" and a later ".".
bool looksLikeEmail(const std::string& email) {
    const std::size_t at = email.find('@');
    return at != std::string::npos && email.find('.', at) != std::string::npos;
}

// Keeps the log readable whatever a client typed.
std::string forLog(const std::string& text) {
    constexpr std::size_t limit = 80;
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

json userBody(const DemoAccount& account) {
    const json id = account.idIsNumber ? json(std::stoll(account.id)) : json(account.id);
    return {{"user", {{"id", id}, {"civilite", account.civilite}, {"nom", account.nom}}}};
}

} // namespace

void AccountService::registerOn(httplib::Server& server) {
    server.Get(AccountPath, [this](const httplib::Request& req, httplib::Response& res) {
        handle(queryOf(req.target), res);
    });
    server.Post(AccountPath, [this](const httplib::Request& req, httplib::Response& res) {
        handle(req.body, res);
    });
}

void AccountService::handle(const std::string& formText, httplib::Response& res) {
    Answer answer{400, errorBody(400, "Requête invalide."), "-> 400 malformed request"};
    try {
        if (const auto maps = FormFields(formText).value("maps"))
            answer = answerRequest(parseRequestText(DecodeUrl(*maps)));
        else
            answer.outcome = "-> 400 no request text";
    } catch (const DecodeUrlError&) {
    } catch (const RequestTextError&) {
    }
    res.status = answer.status;
    res.set_content(answer.body.dump(), "application/json");
    setOutcome(res, answer.outcome);
}

AccountService::Answer AccountService::answerRequest(const json& request) {
    static const json noHeader = json::object();
    const json& header =
        request.is_object() && request.contains("header") && request.at("header").is_object()
            ? request.at("header")
            : noHeader;
    const std::string operation = textMember(header, "operation").value_or("");
    if (operation == "GetToken")
        return tokenAnswer();
    if (operation == "ForgetPassword")
        return forgetPasswordAnswer(request, header);
    if (operation == "LoginEC")
        return loginAnswer(request);
    return {400, errorBody(400, "Opération inconnue."),
            "-> 400 unknown operation " + forLog(operation)};
}

AccountService::Answer AccountService::tokenAnswer() {
    return {200, {{"token", {{"value", tokens_.issue()}}}}, "GetToken -> token issued"};
}

AccountService::Answer AccountService::forgetPasswordAnswer(const json& request,
                                                            const json& header) {
    const std::string email = textMember(request, "email").value_or("");
    const std::string token = textMember(header, "token").value_or("");
    const std::string what = "ForgetPassword " + forLog(email) + " -> ";
    // Tokens are spent by any use, so a token seen once cannot be replayed.
    if (!tokens_.redeem(token))
        return {403, errorBody(403, "Jeton de sécurité absent ou expiré."), what + "403"};
    if (!looksLikeEmail(email))
        return {400, errorBody(400, "L'adresse e-mail est mal formée."), what + "400"};
    const DemoAccount* account = findAccountByEmail(email);
    if (!account)
        return {401, errorBody(401, "Aucun compte client n'utilise cette adresse e-mail."),
                what + "401"};
    if (account->mailboxBroken)
        return {500, errorBody(500, "La messagerie ne répond pas. Merci de réessayer plus tard."),
                what + "500"};
    return {
        200, {{"result", {{"status", "200"}, {"message", "Instructions envoyées"}}}}, what + "200"};
}

AccountService::Answer AccountService::loginAnswer(const json& request) {
    const std::string email = textMember(request, "email").value_or("");
    const std::string password = textMember(request, "password").value_or("");
    const std::string what = "LoginEC " + forLog(email) + " -> ";
    if (!looksLikeEmail(email))
        return {400, errorBody(400, "L'adresse e-mail est mal formée."), what + "400"};
    const DemoAccount* account = findAccountByEmail(email);
    if (!account || account->password != password)
        return {401, errorBody(401, "Identifiant ou mot de passe incorrect."), what + "401"};
    if (account->refusalStatus != 0)
        return {account->refusalStatus, errorBody(account->refusalStatus, account->refusalMessage),
                what + std::to_string(account->refusalStatus)};
    return {200, userBody(*account), what + "200 id=" + account->id};
}

} // namespace kestal::demo
