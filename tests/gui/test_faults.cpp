// What the real window does with answers a hostile or broken network brings, one fault per
// row: the text it shows, the retry it offers, the loader gone afterwards, no file left in
// the settings folder, the settings file as it was, and the exchange over within its bound.
// The transport's bounds are shortened for these tests (400 ms per wait, 1.5 s in all), so
// a slow server gives the connection text rather than the time-out text.
#include "demo-service/request_text.h"
#include "service/callback/icon_cache.h"
#include "service/settings/folder_lock.h"
#include "service/transport/http_transport.h"
#include "service/transport/network_loader.h"
#include "service/transport/url_encoding.h"
#include "service/worker/call_thread.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"
#include "support/png_pictures.h"
#include "support/standard_error_capture.h"

#include <QProcess>
#include <QtTest>

using namespace kestal::test;
using namespace std::chrono_literals;

namespace {

// The texts are compared whole with what MessageLabel holds, so the line breaks at the start and
// inside count as much as the words.
const QString Connection = "\nUn problème est survenu.\n\nÊtes-vous bien connecté à Internet ?";
const QString Unreadable = "\n\nUn problème est survenu. Merci de réessayer plus tard.";
const QString Incomplete =
    "\nUn problème est survenu.\n\nL'application est incomplète : merci de la réinstaller.";
const QString Refused =
    "\n\nL'identification est erronée.\nVeuillez vérifier votre identifiant et mot de passe";
const QString ResetSent =
    "Les instructions pour réinitialiser votre mot de passe\nont été envoyées dans votre boîte "
    "mail.";
// A row that starts from this content expects it back byte for byte afterwards, unless its
// settingsAfter says otherwise.
const char* const Remembered = "[Config]\nID=1234\nName=M. Exemple\n";
// The same characters as the token in the JSON answer of the row "token with a quote". The two
// must change together, because that row compares what it parsed with this constant.
const std::string HostileToken = "T0'}, 'email':'autre@exemple.fr";

// The first four values are played on a window by act(). ProgramStart opens no window:
// faultsEndCleanly handles it before it builds the form.
enum class Action { Login, Reset, RememberedStart, LogOutDuringEligibility, ProgramStart };

// The rows fill this aggregate by position, so the order of the members matters. Only the last one
// has a default and may be left out of a row.
struct Fault {
    const char* name;
    Action action;
    // Runs once the fake services exist, and before the settings file is written and the window is
    // built.
    std::function<void(FakeServices&)> arrange;
    QString settings; // the settings file before; after too, unless settingsAfter says
    QString text;     // MessageLabel when shown; empty: not shown
    QString retry;    // RetryAction with the retry button shown; empty: no retry button
    std::chrono::milliseconds bound;
    // A marker rather than an empty string, because an empty settings file is a content a row
    // could expect.
    QString settingsAfter = "<unchanged>";
};

// The 100 ms delay stays below the 400 ms allowed per wait, so no single wait is too long: it is
// the 1.5 s total that has to end the exchange.
Reply trickleOfBlanks() {
    Reply reply(200, std::string(400, ' '));
    reply.kind = Reply::Kind::Trickle;
    reply.trickleDelay = 100ms;
    return reply;
}

// The entries differ by their code alone and share one icon address and one title. With 1001
// entries it is the number of topics that is at fault, not any one line.
std::string topicsWithIcon(const FakeServices& services, int entries = 1) {
    std::vector<std::string> lines;
    for (int n = 1; n <= entries; ++n)
        lines.push_back(topicLine(numbered("C", n), services.callbackUrl("/icons/i"), "Sujet", 0));
    return eligibleAnswer(lines, "0612345678");
}

// Every icon request answered with `reply`.
void iconsAnswer(FakeServices& services, Reply reply) {
    services.eligibilityAnswer = topicsWithIcon(services);
    // The reply is captured by value, since the handler is called long after this function has
    // returned.
    services.icon = [reply](const RecordedRequest&) { return reply; };
}

const std::string Png = pngPicture(33, 30);

std::vector<Fault> faults() {
    Reply cutIcon(200, Png, "image/png");
    // The reply holds the whole picture but the connection closes after half of its bytes, so the
    // client sees a body shorter than announced.
    cutIcon.kind = Reply::Kind::CloseAfter;
    cutIcon.stallAfterBytes = Png.size() / 2;
    return {
        {"version service trickles", Action::Login,
         [](FakeServices& s) {
             // Returning nullopt leaves the other requests to the usual answers. The row expects
             // the account's refusal, not a connection text: a version check that fails must not
             // stop the login.
             s.intercept = [](const RecordedRequest& r) -> std::optional<Reply> {
                 if (r.target.starts_with("/CheckDesktopVersion"))
                     return trickleOfBlanks();
                 return std::nullopt;
             };
         },
         "", Refused, "RELOG", 5s},
        {"eligibility answer trickles", Action::RememberedStart,
         [](FakeServices& s) {
             s.intercept = [](const RecordedRequest& r) -> std::optional<Reply> {
                 if (r.method == "POST")
                     return trickleOfBlanks();
                 return std::nullopt;
             };
         },
         Remembered, Connection, "GetElig", 5s},
        {"eligibility answer over 1 MiB", Action::RememberedStart,
         [](FakeServices& s) {
             // The answer begins like a good one, so its size is the one thing wrong with it: the
             // 11 bytes of the first line come on top of MaxAnswerBytes.
             s.eligibilityAnswer = "Statut:OK\r\n" + std::string(kestal::MaxAnswerBytes, 'x');
         },
         Remembered, Connection, "GetElig", 5s},
        {"icon that is not a PNG", Action::RememberedStart,
         [](FakeServices& s) { iconsAnswer(s, Reply(200, "GIF89a....", "image/png")); }, Remembered,
         "", "", 5s},
        {"icon cut mid-body", Action::RememberedStart,
         [cutIcon](FakeServices& s) { iconsAnswer(s, cutIcon); }, Remembered, "", "", 5s},
        {"icon declaring 6000 x 6000 pixels", Action::RememberedStart,
         [](FakeServices& s) {
             // The file itself stays small and just its declared size is huge, so a limit on the
             // bytes received would not stop it. As with the other bad icons, no text and no retry
             // are expected.
             iconsAnswer(s, Reply(200, withDeclaredSize(Png, 6000, 6000), "image/png"));
         },
         Remembered, "", "", 5s},
        {"topic list over the limit", Action::RememberedStart,
         [](FakeServices& s) { s.eligibilityAnswer = topicsWithIcon(s, 1001); }, Remembered,
         Unreadable, "GetElig", 5s},
        {"name with a line break", Action::Login,
         [](FakeServices& s) {
             s.account = [](const RecordedRequest&) {
                 return acceptedLogin("1234", "M", R"(Exemple\nproxy=1\nproxyhost=127.0.0.2)");
             };
         },
         "", Unreadable, "LoginEC", 5s},
        {"token with a quote", Action::Reset,
         [](FakeServices& s) {
             s.account = [](const RecordedRequest& r) {
                 if (r.method == "GET")
                     return Reply(200, R"({"token":{"value":"T0'}, 'email':'autre@exemple.fr"}})",
                                  "application/json");
                 // The service reads the token and the address back exactly as they were.
                 const auto text = kestal::demo::parseRequestText(mapsText(r));
                 // If quoting changed either value, the error answer below would keep ResetSent
                 // from being shown, and the row would fail on its text.
                 const bool intact = text.at("header").at("token") == HostileToken &&
                                     text.at("email") == "client@exemple.fr";
                 return intact ? Reply(200, R"({"result":{"status":"200","message":"ok"}})",
                                       "application/json")
                               : accountError("400", "altered");
             };
         },
         "", ResetSent, "", 5s},
        {"log-out during the eligibility", Action::LogOutDuringEligibility,
         [](FakeServices& s) { s.eligibilityAnswer = topicsWithIcon(s); }, Remembered, "", "", 5s,
         "[Config]\nID=\nName=\n"},
        {"proxy port out of range", Action::RememberedStart, [](FakeServices&) {},
         "[Config]\nID=1234\nName=M. Exemple\nproxy=1\nproxyhost=127.0.0.1\nproxyport=99999\n",
         Connection, "GetElig", 5s},
        {"http account URL", Action::ProgramStart,
         [](FakeServices&) {
             // Goes into this process's environment, which the started program inherits.
             // faultsEndCleanly takes it out again so that later rows do not see it.
             qputenv("KESTAL_ACCOUNT_URL", "http://127.0.0.1:9/webapp/wcs/stores/controller/json/"
                                           "api/request");
         },
         "", "", "", 10s},
    };
}

// Every file of the folder but the lock file that its writers share.
QStringList filesIn(const QString& folder) {
    // Hidden and system files are listed too, so a leftover whose name starts with a dot is
    // noticed. Sorting by name lets the lists from before and after be compared directly.
    QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Does nothing when there is no lock file, so it does not matter whether one appears between
    // two listings.
    files.removeOne(kestal::FolderLock::LockFileName);
    return files;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The bounds are shared by the whole process, so they are kept before being shortened. The
        // program started by checkProgramRefusesToStart is a process of its own and does not get
        // the short ones.
        saved_ = kestal::defaultExchangeBounds();
        kestal::defaultExchangeBounds() = {400ms, 1500ms};
    }
    void cleanupTestCase() { kestal::defaultExchangeBounds() = saved_; }
    // A check that fails leaves its test at once, perhaps with workers still running. Waiting here
    // keeps them out of the next row.
    void cleanup() { QVERIFY(waitForWorkers()); }

    // A broken file in the icon cache (a disk that failed, a copy cut short) shows as an
    // empty square; no library's complaint about it reaches standard error.
    void brokenCachedIconIsQuiet_data() {
        QTest::addColumn<QByteArray>("cached");
        QTest::newRow("cut in half") << QByteArray::fromStdString(Png.substr(0, Png.size() / 2));
        QTest::newRow("not a picture") << QByteArray("GIF89a........");
        QTest::newRow("declaring 6000 x 6000")
            << QByteArray::fromStdString(withDeclaredSize(Png, 6000, 6000));
    }
    void brokenCachedIconIsQuiet() {
        QFETCH(QByteArray, cached);
        FakeServices services;
        services.eligibilityAnswer = topicsWithIcon(services);
        services.config().writeConfig(Remembered);
        // The name is worked out with the client's own functions, so the broken file lies where
        // the window looks. Under another name the icon would be fetched, and the count at the end
        // would not be 0.
        const std::string icon = kestal::iconFileName(
            kestal::iconName(kestal::iconUrl(services.callbackUrl("/icons/i"))));
        QFile file(services.config().configDir() + QString::fromStdString(icon));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cached);
        file.close();
        // Starts before the window exists, so what is written while the icon is read or painted is
        // caught as well.
        const StandardErrorCapture errors;
        TForm1 form;
        form.show();
        form.StartDelayedTimerTimer();
        QVERIFY(waitForWorkers());
        QCOMPARE(form.Competences.size(), 1);
        // Painting the window makes the drawing of the icon happen before standard error is read.
        form.grab();
        QVERIFY(form.Competences[0].IconImage->picture().isNull());
        QCOMPARE(errors.text(), QString());
        QCOMPARE(services.steps().count("icon"), 0); // what is cached is not fetched again
    }

    // Without its network module (an incomplete installation) every action that needs the
    // network says so, with the quit button: a retry could never work, and the customer's
    // connection is not to blame. Nothing is sent.
    void missingModule_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("login") << int(Action::Login);
        QTest::newRow("password reset") << int(Action::Reset);
        QTest::newRow("remembered customer") << int(Action::RememberedStart);
    }
    void missingModule() {
        QFETCH(int, action);
        FakeServices services;
        // A newer version is on offer, yet the window must show the incomplete installation:
        // without the module this answer is not even asked for.
        services.versionAnswer = "LastVersion:1.2\r\nURLWindows:https://dl.example/k.exe\r\n"
                                 "URLLinux:https://dl.example/k.deb\r\n";
        if (Action(action) == Action::RememberedStart)
            services.config().writeConfig(Remembered);
        const kestal::network::Functions* const module = kestal::networkModule();
        kestal::replaceNetworkModule(nullptr, "removed by the test");
        TForm1 form;
        form.show();
        act(form, services, Action(action));
        const bool ended = waitForWorkers();
        // Put back before the first check. A failed QVERIFY returns at once and would leave the
        // following tests without a network module.
        kestal::replaceNetworkModule(module, "");
        QVERIFY(ended);
        QCoreApplication::processEvents();
        QCOMPARE(form.MessageLabel->text(), Incomplete);
        QVERIFY(TForm1::visible(form.MessageLabel));
        QVERIFY(TForm1::visible(form.imgQuitterButton));
        QVERIFY(!TForm1::visible(form.imgReessayerButton));
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        QCOMPARE(services.log(), std::vector<std::string>{});
    }

    void faultsEndCleanly_data() {
        // The column holds an index because QtTest needs a registered type. faults() builds the
        // list in the same order each time, so the index finds the same row again.
        QTest::addColumn<int>("row");
        const auto all = faults();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }

    void faultsEndCleanly() {
        QFETCH(int, row);
        const Fault fault = faults()[std::size_t(row)];
        FakeServices services;
        fault.arrange(services);
        if (!fault.settings.isEmpty())
            services.config().writeConfig(fault.settings);
        // Read back from the folder rather than taken from the row, so that rows which write no
        // settings have something to compare with too.
        const QString settingsBefore = services.config().readConfig();
        const QStringList filesBefore = filesIn(services.config().configDir());

        const auto start = std::chrono::steady_clock::now();
        if (fault.action == Action::ProgramStart) {
            // A check that fails in there returns from that function alone, so the variable is
            // still unset afterwards.
            checkProgramRefusesToStart();
            qunsetenv("KESTAL_ACCOUNT_URL");
            return;
        }
        TForm1 form;
        form.show();
        act(form, services, fault.action);
        QVERIFY(waitForWorkers());
        // Lets the window handle what the workers handed it as they ended, before its state is
        // looked at.
        QCoreApplication::processEvents();
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // A hidden label may still hold a text, so it counts as empty here.
        QCOMPARE(TForm1::visible(form.MessageLabel) ? form.MessageLabel->text() : QString(),
                 fault.text);
        QCOMPARE(TForm1::visible(form.imgReessayerButton), !fault.retry.isEmpty());
        if (!fault.retry.isEmpty())
            QCOMPARE(form.RetryAction, fault.retry);
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        // A partly received icon kept in the cache would show up as an extra name.
        QCOMPARE(filesIn(services.config().configDir()), filesBefore);
        QCOMPARE(services.config().readConfig(),
                 fault.settingsAfter == "<unchanged>" ? settingsBefore : fault.settingsAfter);
        // A proxy setting that names no usable proxy sends nothing anywhere.
        if (fault.settings.contains("proxy=1"))
            QCOMPARE(services.log(), std::vector<std::string>{});
        QVERIFY2(elapsed < fault.bound,
                 qPrintable(QString::number(
                     std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())));
    }

private:
    static void act(TForm1& form, FakeServices& services, Action action) {
        switch (action) {
        case Action::Login:
            submitLogin(form, "client@exemple.fr", "secret");
            break;
        case Action::Reset:
            form.Edit1->setText("client@exemple.fr");
            form.MDPOubliClick();
            click(form.imgValiderForgetPasswordButton);
            break;
        case Action::RememberedStart:
            form.StartDelayedTimerTimer();
            break;
        case Action::LogOutDuringEligibility: {
            // The order makes the race certain: the answer is held before it is asked for, the
            // customer logs out while it is under way, and then it arrives. The late answer must
            // not bring the old customer back into the settings.
            EligibilityLatch latch;
            latch.hold(services, 1);
            form.StartDelayedTimerTimer();
            QVERIFY(latch.waitUntilHeld());
            click(form.ChangeUser);
            latch.release();
            QVERIFY(waitForWorkers());
            break;
        }
        case Action::ProgramStart:
            break;
        }
    }

    // The account service receives the password: the program does not start at all.
    static void checkProgramRefusesToStart() {
        // The offscreen platform lets the program run without a display.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(KESTAL_EXE, {});
        QVERIFY(program.waitForFinished(10000));
        // Checked before the code, since the exit code means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString error = QString::fromUtf8(program.readAllStandardError());
        // The refused address has no "https" in it, so the first condition asks for a message that
        // names the scheme wanted.
        QVERIFY2(error.contains("https") && error.contains("http://127.0.0.1:9/"),
                 qPrintable(error));
    }

    kestal::ExchangeBounds saved_;
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
