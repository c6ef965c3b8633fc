#pragma once

// What the GUI tests of a visit need: the three services faked on 127.0.0.1 (the account
// service over TLS), the client pointed at them, a settings folder of its own, and helpers
// to answer modal boxes and to wait for workers.

#include "app/form1.h"
#include "support/fake_http_server.h"
#include "support/temp_config_dir.h"
#include "support/test_authority.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestal::test {

inline constexpr const char* TestKeySuffix = "TeSt5uFx";

// The request text carried in the "maps" field of an account service request, decoded.
std::string MapsText(const RecordedRequest& request);
// A value of the JSON-like request text ("email", "password", "operation" of the header).
std::string RequestMember(const RecordedRequest& request, const std::string& member);
// The raw value of a form field of a call-back service body (no decoding).
std::string FormField(const std::string& body, const std::string& key);
// "GET /button?" style summary of a request, for checking the order of requests.
std::string Summary(const RecordedRequest& request);

// A salt whose request password for `userId` is a full one (24 characters), so that the
// client asks for no other salt.
std::string FullSaltFor(const std::string& userId, int seed = 0);
// A salt whose request password for `userId` comes out short (a zero byte cut it).
std::string ShortSaltFor(const std::string& userId, int seed = 0);
// A 33 x 30 PNG picture.
std::string PngIcon();

// The fake services and the environment that points the client at them.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();

    // Scripted answers. Each runs on a server thread. `intercept`, when set, is asked first
    // for every request of the call-back host (version, call-back service and icons).
    std::function<std::optional<Reply>(const RecordedRequest&)> intercept;
    std::function<Reply(const RecordedRequest&)> account; // default: login refused 401
    std::string versionAnswer = "LastVersion:1.1\r\n";
    std::function<std::string()> nextSalt; // default: FullSaltFor(userId)
    std::string eligibilityAnswer = "Statut:KO\r\nMessage:non\r\n";
    // Runs on a server thread before the n-th eligibility answer (counted from 1): a test
    // that waits here makes that answer late.
    std::function<void(int)> beforeEligibility;
    std::string dringAnswer = "Statut:OK\r\nMessage:Demande enregistrée\r\n";
    std::function<Reply(const RecordedRequest&)> icon; // default: a PNG
    std::string userId = "            1234";           // for the default salts

    // Every request to either service, in arrival order ("GET /CheckDesktopVersion?", ...).
    std::vector<std::string> log() const;
    std::vector<RecordedRequest> accountRequests() const { return accountServer_.requests(); }
    std::vector<RecordedRequest> callbackRequests() const { return callbackServer_.requests(); }
    std::string callbackUrl(const std::string& path) const { return callbackServer_.url(path); }

private:
    Reply answerCallback(const RecordedRequest& request);
    void record(const RecordedRequest& request);

    TempConfigDir configDir_;
    TestAuthority authority_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::atomic<int> saltsIssued_{0};
    std::atomic<int> eligibilities_{0};
    std::map<std::string, std::optional<QByteArray>> savedEnvironment_;
    // Last: the servers stop, and their handlers end, before what the handlers use goes.
    FakeHttpServer accountServer_;
    FakeHttpServer callbackServer_;

public:
    const TempConfigDir& config() const { return configDir_; }
};

// Answers the next modal box (error box, question dialog, notice) with a key or a button
// caption, and remembers what it showed.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        QString defaultButton;
        int icon = 0;
    };
    // Each answer: "enter", "escape", or a button caption to click; used in order.
    explicit ModalAnswerer(QStringList answers);
    std::vector<Seen> seen;

private:
    void poll();
    QStringList answers_;
    QTimer timer_;
    QPointer<QWidget> lastAnswered_;
};

// A left click inside a control, as the customer makes it.
void Click(QWidget* control);
// Types the two fields of the login screen and clicks "Valider".
void SubmitLogin(TForm1& form, const QString& email, const QString& password);

// Waits until every worker has ended and deleted itself.
bool WaitForWorkers(int timeoutMs = 20000);

// A login answer of the account service.
Reply LoginAccepted(const std::string& idJson, const std::string& civilite, const std::string& nom);
Reply AccountError(const std::string& statusJson, const std::string& message);

} // namespace kestal::test
