/*
 * Answers two verbs on one path: GET hands out a salt, POST spends one. A POST goes from raw form
 * fields into a ButtonRequest, through the checks of answerButton, and comes back as text lines
 * for the client plus a short outcome for setOutcome. A client needs a new salt for every POST
 * that gets as far as the salt check. Refusals from those checks leave the HTTP status alone, so
 * the Statut line is what tells success from failure.
 */
#include "demo-service/callback_service.h"

#include "demo-service/demo_accounts.h"
#include "demo-service/form_fields.h"
#include "demo-service/service_host.h"
#include "demo-service/topic_tree.h"
#include "service/callback/request_password.h"
#include "service/transport/url_encoding.h"

#include <optional>

namespace kestal::demo {
namespace {

using Lines = std::vector<std::string>;

// The message becomes one line of the answer, so it must not contain a line break.
Lines refusal(const std::string& message) {
    return {"Statut:KO", "Message:" + message};
}

// Each line ends in CRLF, the last one included.
void reply(httplib::Response& res, const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    res.set_content(text, "text/plain; charset=utf-8");
}

// Id and Salt arrive as they are; only "+" and "/" of Pwd are percent-encoded, and its
// "=" padding arrives raw.
std::optional<std::string> decodedPwd(const std::optional<std::string>& raw) {
    if (!raw)
        return std::nullopt;
    // A broken escape is treated like a missing field, so handleButton answers both with the same
    // 400 and the exception does not leave the handler.
    try {
        return DecodeUrl(*raw);
    } catch (const DecodeUrlError&) {
        return std::nullopt;
    }
}

// Used for the outcome text only; the password and the account lookup need the id with its
// padding. An id made of spaces alone gives an empty string, because substr(npos) would throw.
std::string trimmedId(const std::string& id) {
    const std::size_t first = id.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : id.substr(first);
}

// An account that is not eligible still gets Statut:OK, with the flag at 0 and neither phone
// number nor topics.
Lines eligibilityLines(const DemoAccount& account, const std::string& iconBase) {
    if (!account.eligible)
        return {"Statut:OK", "EligibiliteKestalDigital:0",
                "Message:Votre compte ne permet pas encore d'être rappelé par un conseiller "
                "Orvane."};
    Lines lines = {"Statut:OK", "EligibiliteKestalDigital:1", "NumTel:" + account.phone};
    for (std::string& line : topicLines(iconBase))
        lines.push_back(std::move(line));
    return lines;
}

} // namespace

void CallbackService::registerOn(httplib::Server& server) {
    // The handlers keep `this`, so the service must outlive the server it is registered on.
    server.Get(CallbackPath,
               [this](const httplib::Request&, httplib::Response& res) { handleSalt(res); });
    server.Post(CallbackPath, [this](const httplib::Request& req, httplib::Response& res) {
        handleButton(req, res);
    });
}

void CallbackService::handleSalt(httplib::Response& res) {
    reply(res, {"Salt:" + salts_.issue()});
    setOutcome(res, "-> salt issued");
}

void CallbackService::handleButton(const httplib::Request& req, httplib::Response& res) {
    const FormFields form(req.body);
    const auto id = form.value("Id");
    const auto salt = form.value("Salt");
    // Empty both when Pwd is absent and when it cannot be decoded.
    const auto pwd = decodedPwd(form.value("Pwd"));
    const auto methode = form.value("Methode");
    if (!id || !salt || !pwd || !methode) {
        res.status = 400;
        reply(res, refusal("Requête incomplète ou mal formée."));
        setOutcome(res, "-> 400 malformed form");
        return;
    }
    // Competence may be missing, since ELIGIBILITE has no use for it; it then becomes an empty
    // string, which only DRING goes on to check.
    const ButtonRequest request{*id, *salt, *pwd, *methode, form.value("Competence").value_or("")};
    // The port is the one this connection came in on, so the icon links stay right when the host
    // was started on a free port.
    const std::string iconBase = "http://127.0.0.1:" + std::to_string(req.local_port) + "/icons/";
    const Answer answer = answerButton(request, iconBase);
    reply(res, answer.lines);
    // Method and id are client text, so each is cut to 20 characters before it goes into the
    // outcome.
    setOutcome(res, request.methode.substr(0, 20) + " id=" + trimmedId(request.id).substr(0, 20) +
                        " -> " + answer.outcome);
}

// The first failing check decides the answer: salt, password, account, method, then eligibility
// and topic. Moving the account lookup ahead of the password would tell callers without a valid
// password which customer numbers exist.
CallbackService::Answer CallbackService::answerButton(const ButtonRequest& request,
                                                      const std::string& iconBase) {
    // The salt is spent before the password is checked, so a wrong guess costs the salt.
    if (!salts_.redeem(request.salt))
        return {refusal("Votre session a expiré. Merci de réessayer."), "KO unknown salt"};
    if (!passwordMatches(request))
        return {refusal("La demande n'a pas pu être authentifiée."), "KO wrong password"};
    const DemoAccount* account = findAccountByPaddedId(request.id);
    if (!account)
        return {refusal("Ce numéro de client est inconnu."), "KO unknown customer"};
    // This must come before the eligibility refusal below. For customer 5678, ELIGIBILITE answers
    // Statut:OK with the flag at 0, while DRING answers Statut:KO.
    if (request.methode == "ELIGIBILITE")
        return {eligibilityLines(*account, iconBase), account->eligible ? "OK" : "OK not eligible"};
    if (request.methode != "DRING")
        return {refusal("Cette demande n'est pas prise en charge."), "KO unknown method"};
    if (!account->eligible)
        return {refusal("Le rappel par un conseiller n'est pas disponible pour votre compte."),
                "KO not eligible"};
    if (!isTopicCode(request.competence))
        return {refusal("Le motif de votre demande est inconnu."), "KO unknown topic"};
    // One short line: the client's message label runs past the window's right edge, so a
    // long first line would be cut.
    return {{"Statut:OK", "Message:Votre demande de rappel a bien été enregistrée."},
            "OK topic=" + request.competence};
}

bool CallbackService::passwordMatches(const ButtonRequest& request) const {
    // A cipher text cut short by a zero byte gives a short password that a client never
    // sends (it asks for another salt), so only full 24-character passwords count.
    const std::string expected = CalculatedPassword(request.salt, request.id, keySuffix_);
    // The id entered the calculation exactly as received, so a client that pads it differently for
    // the password and for the form does not match.
    return expected.size() == 24 && request.pwd == expected;
}

} // namespace kestal::demo
