/*
 * Plays the account service over HTTPS and the call-back and version services over HTTP, with two
 * servers that share one answer method. The constructor points the KESTAL_ environment variables
 * at them, so it has to run before the program under test reads these; the destructor puts the
 * former values back. Each request is recorded in one common list and named as a step. Replies set
 * for that step come first, then the test's hooks, then the defaults. log and steps turn the
 * recorded list into short texts to compare.
 */
#include "support/fake_services.h"

#include "demo-service/request_text.h"
#include "service/callback/request_password.h"
#include "service/transport/url_encoding.h"
#include "support/png_pictures.h"

#include <QByteArray>
#include <QtGlobal>

namespace kestal::test {
namespace {

// Paired by index with values in the constructor: a change of order or number here needs the same
// change there.
const char* const Variables[] = {"KESTAL_ACCOUNT_URL", "KESTAL_CALLBACK_URL",
                                 "KESTAL_VERSION_URL", "KESTAL_CA_FILE",
                                 "KESTAL_KEY_SUFFIX",  "KESTAL_DOWNLOAD_HOSTS"};

std::string pathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

// Tries "sA100000", "sA100001" and so on from the seed until the passwords calculated for these
// ids have 22 characters or more (full), or fewer (not full). One salt must fit the whole list,
// and the search has no upper limit. An empty list accepts the first salt.
std::string saltFor(const std::vector<std::string>& userIds, int seed, bool full) {
    for (int n = seed;; ++n) {
        const std::string salt = "sA" + std::to_string(100000 + n);
        bool matches = true;
        for (const std::string& id : userIds)
            matches = matches && (CalculatedPassword(salt, id, TestKeySuffix).size() >= 22) == full;
        if (matches)
            return salt;
    }
}

} // namespace

std::string mapsText(const RecordedRequest& request) {
    // A GET carries the text in its query, other methods in their body. Without a '?', npos + 1
    // wraps to 0 and the whole target is taken, which then fails the test for "maps=" and gives an
    // empty text.
    const std::string carrier = request.method == "GET"
                                    ? request.target.substr(request.target.find('?') + 1)
                                    : request.body;
    if (carrier.rfind("maps=", 0) != 0)
        return {};
    return DecodeUrl(carrier.substr(5));
}

std::string requestMember(const RecordedRequest& request, const std::string& member) {
    const nlohmann::json text = demo::parseRequestText(mapsText(request));
    // The operation lies inside "header", other members at the top level. at() throws when a
    // member is missing, and get when it is not a string.
    if (member == "operation")
        return text.at("header").at("operation").get<std::string>();
    return text.at(member).get<std::string>();
}

std::string formField(const std::string& body, const std::string& key) {
    const std::string prefix = key + "=";
    std::size_t start = 0;
    while (start <= body.size()) {
        // For key "b" in "a=1&b=2" the first field spans 0 to 3 and does not match; the next
        // starts at 4 and gives "2". The last field has no '&' after it, so min ends it at the
        // body's size.
        const std::size_t end = std::min(body.find('&', start), body.size());
        // The prefix includes the '=', so a key does not match a longer one that begins alike. The
        // value comes back as sent, still URL-encoded.
        if (body.compare(start, prefix.size(), prefix) == 0)
            return body.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return "<missing>";
}

std::string summary(const RecordedRequest& request) {
    const std::string path = pathOf(request.target);
    // Account requests share one path, so the operation tells them apart in the log.
    if (path == AccountPath)
        return request.method + " " + requestMember(request, "operation");
    std::string summary = request.method + " " + path;
    if (request.method == "POST" && path == "/button")
        summary.append(" ").append(formField(request.body, "Methode"));
    return summary;
}

std::string stepOf(const RecordedRequest& request) {
    const std::string path = pathOf(request.target);
    const bool post = request.method == "POST";
    if (path == AccountPath) {
        if (!post)
            return "token";
        // Searched in the raw body, without decoding it; a POST to the account path without this
        // word counts as a reset.
        return request.body.find("LoginEC") != std::string::npos ? "login" : "reset";
    }
    if (path == "/CheckDesktopVersion")
        return "version";
    if (path == "/button") {
        if (!post)
            return "salt";
        // Any other Methode counts as an eligibility request, and so does a missing one.
        return formField(request.body, "Methode") == "DRING" ? "dring" : "elig";
    }
    if (path.starts_with("/icons/"))
        return "icon";
    // An unknown path is its own step name, so set() can give replies for it too.
    return path;
}

std::string fullSaltFor(const std::vector<std::string>& userIds, int seed) {
    return saltFor(userIds, seed, true);
}
std::string fullSaltFor(const std::string& userId, int seed) {
    return saltFor({userId}, seed, true);
}
std::string shortSaltFor(const std::string& userId, int seed) {
    return saltFor({userId}, seed, false);
}

std::string pngIcon() {
    return pngPicture(33, 30);
}

Reply jsonReply(std::string body) {
    return Reply(200, std::move(body), "application/json");
}

Reply acceptedLogin(const std::string& idJson, const std::string& civilite,
                    const std::string& nom) {
    // The id is inserted as raw JSON, so a test can choose its type: 42 makes a number, "42" with
    // its quotes a string. The names are put between quotes without escaping and must not contain
    // a bare quote or backslash.
    return jsonReply(R"({"user":{"id":)" + idJson + R"(,"civilite":")" + civilite + R"(","nom":")" +
                     nom + R"("}})");
}

Reply accountError(const std::string& statusJson, const std::string& message) {
    return jsonReply(R"({"error":{"status":)" + statusJson + R"(,"message":")" + message +
                     R"("}})");
}

FakeServices::FakeServices() : accountServer_(authority_.serverCert()), callbackServer_() {
    const std::string values[] = {accountServer_.url(AccountPath),
                                  callbackServer_.url("/button"),
                                  callbackServer_.url("/CheckDesktopVersion"),
                                  authority_.caFile(),
                                  TestKeySuffix,
                                  TestDownloadHost};
    for (std::size_t i = 0; i < std::size(Variables); ++i) {
        // nullopt marks a variable that was not set, as distinct from one set to an empty value,
        // so that the destructor knows which to remove.
        savedEnvironment_[Variables[i]] = qEnvironmentVariableIsSet(Variables[i])
                                              ? std::optional(qgetenv(Variables[i]))
                                              : std::nullopt;
        qputenv(Variables[i], QByteArray::fromStdString(values[i]));
    }
    accountServer_.setHandler([this](const RecordedRequest& request) { return answer(request); });
    callbackServer_.setHandler([this](const RecordedRequest& request) { return answer(request); });
}

FakeServices::~FakeServices() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value)
            qputenv(name.c_str(), *value);
        else
            qunsetenv(name.c_str());
    }
}

void FakeServices::set(const std::string& step, std::deque<Reply> replies) {
    const std::lock_guard lock(mutex_);
    // Replaces what was left of an earlier list. An empty list brings the default answers back.
    replies_[step] = std::move(replies);
}

void FakeServices::set(const std::string& step, const std::string& body) {
    set(step, std::deque<Reply>{Reply(200, body)});
}

std::vector<std::string> FakeServices::log() const {
    std::vector<std::string> summaries;
    for (const RecordedRequest& request : requests())
        summaries.push_back(summary(request));
    return summaries;
}

QStringList FakeServices::steps() const {
    QStringList names;
    for (const RecordedRequest& request : requests())
        names << QString::fromStdString(stepOf(request));
    return names;
}

std::vector<RecordedRequest> FakeServices::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

Reply FakeServices::answer(const RecordedRequest& request) {
    {
        // Held just for the entry: setReply takes the same mutex next, and the hooks run without
        // it, so they may call log() or set(). Both servers' threads come through here, which
        // makes this list the common order of arrival.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    if (std::optional<Reply> reply = setReply(stepOf(request)))
        return *reply;
    if (pathOf(request.target) == AccountPath)
        return answerAccount(request);
    // Account requests have returned by now, so intercept sees the call-back server's requests,
    // and of these the ones without a set reply. A nullopt from it leads on to the default.
    if (intercept)
        if (std::optional<Reply> reply = intercept(request))
            return *reply;
    return answerCallback(request);
}

std::optional<Reply> FakeServices::setReply(const std::string& step) {
    const std::lock_guard lock(mutex_);
    const auto it = replies_.find(step);
    if (it == replies_.end() || it->second.empty())
        return std::nullopt;
    const Reply reply = it->second.front();
    // The last reply stays and repeats: a list of A and B answers A, B, B and so on.
    if (it->second.size() > 1)
        it->second.pop_front();
    return reply;
}

Reply FakeServices::answerAccount(const RecordedRequest& request) {
    return account ? account(request) : accountError("401", "refusé");
}

Reply FakeServices::answerCallback(const RecordedRequest& request) {
    const std::string step = stepOf(request);
    if (step == "version")
        return Reply(200, versionAnswer);
    // Each default salt moves the seed on by 100, so that successive searches start from different
    // numbers and a client does not get the same salt again, unless a search runs past 100 tries.
    if (step == "salt")
        return Reply(200,
                     "Salt:" + (nextSalt ? nextSalt() : fullSaltFor(userId, 100 * saltsIssued_++)) +
                         "\r\n");
    if (step == "elig") {
        const int n = ++eligibilities_;
        // Built before the hook runs, so a hook that changes eligibilityAnswer affects the next
        // request and not this one.
        Reply reply(200, eligibilityAnswer); // the answer of the moment the request came
        if (beforeEligibility)
            beforeEligibility(n);
        return reply;
    }
    if (step == "dring")
        return Reply(200, dringAnswer);
    if (step == "icon")
        return icon ? icon(request) : Reply(200, pngIcon(), "image/png");
    return Reply(404, "not found");
}

} // namespace kestal::test
