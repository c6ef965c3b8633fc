#pragma once

// The three services faked on 127.0.0.1 for the worker and window tests: the account
// service over TLS on one server, the call-back and version services and the icons on
// another. For its life the object also points the environment at itself (the service
// URLs, its certificate authority, the key suffix, the download host) and gives the client a
// settings folder of its own.

#include "support/fake_http_server.h"
#include "support/temp_config_dir.h"
#include "support/test_authority.h"

#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestal::test {

inline constexpr const char* TestKeySuffix = "TeSt5uFx";
// The one host an update announced by the fake version service may lead to.
inline constexpr const char* TestDownloadHost = "dl.example";
inline constexpr const char* AccountPath = "/webapp/wcs/stores/controller/json/api/request";

// The request text carried in the "maps" field of an account service request, decoded.
std::string mapsText(const RecordedRequest& request);
// A value of the JSON-like request text ("email", "password", "operation" of the header).
std::string requestMember(const RecordedRequest& request, const std::string& member);
// The raw value of a form field of a call-back service body (no decoding).
std::string formField(const std::string& body, const std::string& key);
// "GET /button?" style summary of a request, for checking the order of requests.
std::string summary(const RecordedRequest& request);
// The step that sent a request: "token", "reset", "login", "version", "salt", "elig",
// "dring" or "icon".
std::string stepOf(const RecordedRequest& request);

// A salt whose request password (under TestKeySuffix) is a full one for every one of
// `userIds`, so that the client asks for no other salt.
std::string fullSaltFor(const std::vector<std::string>& userIds, int seed = 0);
std::string fullSaltFor(const std::string& userId, int seed = 0);
// A salt whose request password for `userId` comes out short (a zero byte cut it).
std::string shortSaltFor(const std::string& userId, int seed = 0);
// A 33 x 30 PNG picture.
std::string pngIcon();

// Answers of the account service.
Reply jsonReply(std::string body);
Reply acceptedLogin(const std::string& idJson, const std::string& civilite, const std::string& nom);
Reply accountError(const std::string& statusJson, const std::string& message);

class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // Replies by step, asked first: a step given replies answers with them in order, the
    // last one for every further request.
    void set(const std::string& step, std::deque<Reply> replies);
    void set(const std::string& step, const std::string& body);

    // Scripted answers of the steps given no replies. Each runs on a server thread.
    // `intercept`, when set, is asked first for every request of the call-back host.
    std::function<std::optional<Reply>(const RecordedRequest&)> intercept;
    std::function<Reply(const RecordedRequest&)> account; // default: login refused 401
    std::string versionAnswer = "LastVersion:1.1\r\n";
    std::function<std::string()> nextSalt; // default: fullSaltFor(userId)
    std::string eligibilityAnswer = "Statut:KO\r\nMessage:non\r\n";
    // Runs on a server thread before the n-th eligibility answer (counted from 1): a test
    // that waits here makes that answer late.
    std::function<void(int)> beforeEligibility;
    std::string dringAnswer = "Statut:OK\r\nMessage:Demande enregistrée\r\n";
    std::function<Reply(const RecordedRequest&)> icon; // default: a PNG
    std::string userId = "            1234";           // for the default salts

    // Every request to either service, in arrival order: as summaries ("GET /button"), as
    // the steps that sent them, and whole.
    std::vector<std::string> log() const;
    QStringList steps() const;
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> accountRequests() const { return accountServer_.requests(); }
    std::vector<RecordedRequest> callbackRequests() const { return callbackServer_.requests(); }

    std::string accountUrl(const std::string& path = AccountPath) const {
        return accountServer_.url(path);
    }
    std::string callbackUrl(const std::string& path) const { return callbackServer_.url(path); }
    std::string caFile() const { return authority_.caFile(); }
    const TempConfigDir& config() const { return configDir_; }

private:
    Reply answer(const RecordedRequest& request);
    std::optional<Reply> setReply(const std::string& step);
    Reply answerAccount(const RecordedRequest& request);
    Reply answerCallback(const RecordedRequest& request);

    TempConfigDir configDir_;
    TestAuthority authority_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, std::deque<Reply>> replies_;
    std::atomic<int> saltsIssued_{0};
    std::atomic<int> eligibilities_{0};
    std::map<std::string, std::optional<QByteArray>> savedEnvironment_;
    // Last: the servers stop, and their handlers end, before what the handlers use goes.
    FakeHttpServer accountServer_;
    FakeHttpServer callbackServer_;
};

} // namespace kestal::test
