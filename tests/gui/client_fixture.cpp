#include "gui/client_fixture.h"

#include "demo-service/request_text.h"
#include "service/call_thread.h"
#include "service/request_password.h"
#include "service/url_encoding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace kestal::test {
namespace {

const char* const AccountPath = "/webapp/wcs/stores/controller/json/api/request";
const char* const Variables[] = {"KESTAL_ACCOUNT_URL", "KESTAL_CALLBACK_URL", "KESTAL_VERSION_URL",
                                 "KESTAL_CA_FILE", "KESTAL_KEY_SUFFIX"};

std::string pathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

std::string saltFor(const std::string& userId, int seed, bool full) {
    for (int n = seed;; ++n) {
        const std::string salt = "sA" + std::to_string(100000 + n);
        const bool isFull = CalculatedPassword(salt, userId, TestKeySuffix).size() >= 22;
        if (isFull == full)
            return salt;
    }
}

} // namespace

std::string MapsText(const RecordedRequest& request) {
    const std::string carrier = request.method == "GET"
                                    ? request.target.substr(request.target.find('?') + 1)
                                    : request.body;
    if (carrier.rfind("maps=", 0) != 0)
        return {};
    return DecodeUrl(carrier.substr(5));
}

std::string RequestMember(const RecordedRequest& request, const std::string& member) {
    const nlohmann::json text = demo::ParseRequestText(MapsText(request));
    if (member == "operation")
        return text.at("header").at("operation").get<std::string>();
    return text.at(member).get<std::string>();
}

std::string FormField(const std::string& body, const std::string& key) {
    const std::string prefix = key + "=";
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        if (body.compare(start, prefix.size(), prefix) == 0)
            return body.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return "<missing>";
}

std::string Summary(const RecordedRequest& request) {
    std::string summary = request.method + " " + pathOf(request.target);
    if (request.method == "POST" && pathOf(request.target) == "/button")
        // Appended: GCC 12 at -O3 takes an insert in front for an overlapping copy.
        summary.append(" ").append(FormField(request.body, "Methode"));
    if (request.method == "POST" && pathOf(request.target) == AccountPath)
        summary = "POST " + RequestMember(request, "operation");
    if (request.method == "GET" && pathOf(request.target) == AccountPath)
        summary = "GET " + RequestMember(request, "operation");
    return summary;
}

std::string FullSaltFor(const std::string& userId, int seed) {
    return saltFor(userId, seed, true);
}
std::string ShortSaltFor(const std::string& userId, int seed) {
    return saltFor(userId, seed, false);
}

std::string PngIcon() {
    QImage image(33, 30, QImage::Format_ARGB32);
    image.fill(QColor(0xC2, 0x00, 0x12));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

FakeServices::FakeServices() : accountServer_(authority_.serverCert()), callbackServer_() {
    const std::string values[] = {accountServer_.url(AccountPath), callbackServer_.url("/button"),
                                  callbackServer_.url("/CheckDesktopVersion"), authority_.caFile(),
                                  TestKeySuffix};
    for (std::size_t i = 0; i < std::size(Variables); ++i) {
        savedEnvironment_[Variables[i]] = qEnvironmentVariableIsSet(Variables[i])
                                              ? std::optional(qgetenv(Variables[i]))
                                              : std::nullopt;
        qputenv(Variables[i], QByteArray::fromStdString(values[i]));
    }
    accountServer_.setHandler([this](const RecordedRequest& request) {
        record(request);
        return account ? account(request) : AccountError("401", "refusé");
    });
    callbackServer_.setHandler([this](const RecordedRequest& request) {
        record(request);
        if (intercept)
            if (std::optional<Reply> reply = intercept(request))
                return *reply;
        return answerCallback(request);
    });
}

FakeServices::~FakeServices() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value)
            qputenv(name.c_str(), *value);
        else
            qunsetenv(name.c_str());
    }
}

void FakeServices::record(const RecordedRequest& request) {
    const std::string summary = Summary(request);
    const std::lock_guard lock(mutex_);
    log_.push_back(summary);
}

std::vector<std::string> FakeServices::log() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

Reply FakeServices::answerCallback(const RecordedRequest& request) {
    const std::string path = pathOf(request.target);
    if (path == "/CheckDesktopVersion")
        return Reply(200, versionAnswer);
    if (path == "/button" && request.method == "GET")
        return Reply(200,
                     "Salt:" + (nextSalt ? nextSalt() : FullSaltFor(userId, 100 * saltsIssued_++)) +
                         "\r\n");
    if (path == "/button" && FormField(request.body, "Methode") == "ELIGIBILITE") {
        const int n = ++eligibilities_;
        Reply reply(200, eligibilityAnswer); // the answer of the moment the request came
        if (beforeEligibility)
            beforeEligibility(n);
        return reply;
    }
    if (path == "/button" && FormField(request.body, "Methode") == "DRING")
        return Reply(200, dringAnswer);
    if (path.rfind("/icons/", 0) == 0)
        return icon ? icon(request) : Reply(200, PngIcon(), "image/png");
    return Reply(404, "not found");
}

ModalAnswerer::ModalAnswerer(QStringList answers) : answers_(std::move(answers)) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start(10);
}

void ModalAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == lastAnswered_ || !box->isVisible() || answers_.isEmpty())
        return;
    lastAnswered_ = box;
    Seen s{box->windowTitle(), box->text(), {}, {}, int(box->icon())};
    for (QAbstractButton* b : box->buttons())
        s.buttons << b->text();
    if (box->defaultButton())
        s.defaultButton = box->defaultButton()->text();
    seen.push_back(s);
    const QString answer = answers_.takeFirst();
    if (answer == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (answer == "escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer)
                b->click();
    }
}

void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
}

void SubmitLogin(TForm1& form, const QString& email, const QString& password) {
    form.Edit1->setText(email);
    form.Edit2->setText(password);
    Click(form.imgValiderLoginButton);
}

bool WaitForWorkers(int timeoutMs) {
    return QTest::qWaitFor([] { return TCallThread::Running() == 0; }, timeoutMs);
}

Reply LoginAccepted(const std::string& idJson, const std::string& civilite,
                    const std::string& nom) {
    return Reply(200,
                 R"({"user":{"id":)" + idJson + R"(,"civilite":")" + civilite + R"(","nom":")" +
                     nom + R"("}})",
                 "application/json");
}

Reply AccountError(const std::string& statusJson, const std::string& message) {
    return Reply(200,
                 R"({"error":{"status":)" + statusJson + R"(,"message":")" + message + R"("}})",
                 "application/json");
}

} // namespace kestal::test
