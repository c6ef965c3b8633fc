// Nothing of one customer reaches the next: a log-out or a new login ends what belonged to
// the customer who left, also what their workers bring back afterwards; a new topic list
// replaces the earlier one.
#include "service/settings/ini_file.h"
#include "service/worker/call_thread.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"

#include <QtTest>

using namespace kestal::test;

namespace {

std::string topics(const FakeServices& services, const std::string& prefix) {
    const std::string icons = services.callbackUrl("/icons/");
    return eligibleAnswer({topicLine(prefix + "A", icons + "a", prefix + " un", 0),
                           topicLine(prefix + "B", icons + "b", prefix + " deux", 0)},
                          "+33611111111");
}

// Shows the window and runs its delayed start, as the program does.
void openWindow(TForm1& form) {
    form.show();
    form.StartDelayedTimerTimer();
}

// Controls of topic rows that still exist (rows of an earlier list go with deleteLater).
int liveRows(const TForm1& form) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(form.findChildren<TShape*>().size()) - 2; // Shape1 and Shape2 are not rows
}

QString rememberedId(const FakeServices& services) {
    const kestal::IniFile file(services.config().configFile().toStdString(), "Config");
    return QString::fromStdString(file.ReadString("ID", "<none>"));
}

int countOf(const std::vector<std::string>& log, const std::string& entry) {
    return int(std::count(log.begin(), log.end(), entry));
}

} // namespace

class TestSessions : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(waitForWorkers()); }

    // The customer leaves before the delayed start that greets a remembered customer: none
    // of it runs, nothing is sent, and nothing is written over the login screen.
    void logOutBeforeTheDelayedStart() {
        FakeServices services;
        services.config().rememberCustomer();
        TForm1 form;
        form.show();
        QVERIFY(form.StartDelayedTimer->isActive());
        click(form.ChangeUser);
        QVERIFY(!form.StartDelayedTimer->isActive());
        QTest::qWait(form.StartDelayedTimer->interval() + 500);
        QVERIFY(waitForWorkers());
        QCOMPARE(services.log(), std::vector<std::string>{});
        QVERIFY(!TForm1::visible(form.MessageLabel));
        QVERIFY(TForm1::visible(form.Edit1) && TForm1::visible(form.Edit2));
    }

    // A log-out handled while the icons of the menu grow, in the click of a row: the rows
    // go, the clicked one too, and nothing reads them afterwards (the AddressSanitizer tree
    // tells).
    void logOutDuringTheIconAnimation() {
        FakeServices services;
        services.eligibilityAnswer = topics(services, "Menu");
        services.config().rememberCustomer();
        TForm1 form;
        openWindow(form);
        QVERIFY(waitForWorkers());
        QCOMPARE(liveRows(form), 2);
        bool loggedOut = false;
        QTimer::singleShot(0, &form, [&form, &loggedOut] {
            click(form.ChangeUser);
            // What the event loop may do at any later turn, done at once.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            loggedOut = true;
        });
        click(form.Competences[0].CaptionLabel);
        QVERIFY(loggedOut);
        QCOMPARE(liveRows(form), 0);
        QVERIFY(form.Competences.isEmpty());
        QVERIFY(TForm1::visible(form.Edit1));
        QVERIFY(!TForm1::visible(form.imgRappelezMoiButton));
    }

    // The customer leaves while their topic list is on its way: when it comes, nothing of
    // it shows on the login screen, nothing of theirs comes back, no icon is fetched.
    void logOutDuringSlowEligibility() {
        FakeServices services;
        services.eligibilityAnswer = topics(services, "Ancien");
        EligibilityLatch latch;
        latch.hold(services, 1);
        services.config().rememberCustomer();
        TForm1 form;
        openWindow(form);
        QVERIFY(latch.waitUntilHeld());
        click(form.ChangeUser);
        latch.release();
        QVERIFY(waitForWorkers());
        QCoreApplication::processEvents();

        QCOMPARE(form.Label2->text(), QString("Bonjour"));
        QVERIFY(form.UserID.isEmpty());
        QVERIFY(form.Salt.isEmpty());
        QVERIFY(form.PhoneNumber.isEmpty());
        QVERIFY(form.Competences.isEmpty());
        QCOMPARE(liveRows(form), 0);
        QVERIFY(!TForm1::visible(form.CompChooseLabel));
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        QVERIFY(TForm1::visible(form.Edit1) && TForm1::visible(form.Edit2));
        QCOMPARE(rememberedId(services), QString());
        QCOMPARE(countOf(services.log(), "GET /icons/a_33x30.png"), 0);
    }

    // A second customer logs in while the worker of the first still waits: the menu and
    // the call-back are the second customer's, under their own identifier.
    void nextCustomerWhileTheFirstWorkerRuns() {
        FakeServices services;
        services.eligibilityAnswer = topics(services, "Ancien");
        EligibilityLatch latch;
        latch.hold(services, 1);
        services.config().rememberCustomer();
        services.userId = std::string(12, ' ') + "5678";
        services.account = [](const RecordedRequest&) {
            return acceptedLogin("5678", "Mme", "Suivante");
        };
        TForm1 form;
        openWindow(form);
        QVERIFY(latch.waitUntilHeld());
        click(form.ChangeUser);
        services.eligibilityAnswer = topics(services, "Nouveau");
        submitLogin(form, "suivante@exemple.fr", "secret");
        QVERIFY(QTest::qWaitFor([&] { return form.Competences.size() == 2; }, 20000));
        latch.release(); // the first customer's list arrives now, too late
        QVERIFY(waitForWorkers());
        QCoreApplication::processEvents();

        QCOMPARE(form.Label2->text(), QString("Bienvenue Mme. Suivante !"));
        QCOMPARE(form.UserID, QString(12, ' ') + "5678");
        QCOMPARE(form.Competences[0].Title, QString("Nouveau un"));
        QCOMPARE(liveRows(form), 2);
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        click(form.Competences[1].CaptionLabel);
        QVERIFY(form.MessageLabel->text().contains("611111111"));
        click(form.imgRappelezMoiButton);
        QVERIFY(waitForWorkers());
        const auto requests = services.callbackRequests();
        const RecordedRequest dring = requests.back();
        QCOMPARE(summary(dring), std::string("POST /button DRING"));
        QCOMPARE(formField(dring.body, "Id"), std::string(12, ' ') + "5678");
        QCOMPARE(formField(dring.body, "Competence"), std::string("NouveauB"));
        QCOMPARE(rememberedId(services), QString("5678"));
    }

    // A second list in the same session replaces the first: its rows go, the menu starts
    // again at its top, and a click picks an entry of the new list.
    void secondListReplacesTheFirst() {
        FakeServices services;
        services.eligibilityAnswer = topics(services, "Premier");
        services.config().rememberCustomer();
        TForm1 form;
        openWindow(form);
        QVERIFY(waitForWorkers());
        QCOMPARE(liveRows(form), 2);
        click(form.Competences[0].CaptionLabel); // a topic: the confirmation shows
        QVERIFY(TForm1::visible(form.imgRappelezMoiButton));

        services.eligibilityAnswer = topics(services, "Second");
        form.Button2Click();
        QVERIFY(waitForWorkers());
        QCoreApplication::processEvents();
        QCOMPARE(liveRows(form), 2);
        QCOMPARE(form.Competences.size(), 2);
        QCOMPARE(form.Competences[1].Title, QString("Second deux"));
        QVERIFY(form.SelectedCompetence.isEmpty());
        QVERIFY(form.MenuPath == (std::array<std::int32_t, 11>{}));
        QVERIFY(!TForm1::visible(form.BackComp));
        QVERIFY(!TForm1::visible(form.imgRappelezMoiButton));
        QCOMPARE(form.CompChooseLabel->text(), QString("Que concerne votre demande ?"));
        click(form.Competences[1].IconImage);
        QCOMPARE(form.SelectedCompetence, QString("SecondB"));
        QCOMPARE(form.CompChooseLabel->text(), QString("Second deux"));
    }

    // Two workers of one customer run at once and hand their steps to the window in turn:
    // the list that arrives last is the one shown, whole, and no loader is left once both
    // have ended.
    void twoWorkersAtOnce() {
        FakeServices services;
        services.eligibilityAnswer = topics(services, "Lent");
        EligibilityLatch latch;
        latch.hold(services, 1);
        services.config().rememberCustomer();
        TForm1 form;
        openWindow(form);
        QVERIFY(latch.waitUntilHeld());
        services.eligibilityAnswer = topics(services, "Rapide");
        form.Button2Click();
        QCOMPARE(TCallThread::running(), 2);
        QVERIFY(QTest::qWaitFor(
            [&] { return !form.Competences.isEmpty() && form.Competences[0].Title == "Rapide un"; },
            20000));
        latch.release(); // the first worker's list arrives now and replaces the second
        QVERIFY(waitForWorkers());
        QCoreApplication::processEvents();

        QCOMPARE(form.Competences.size(), 2);
        QCOMPARE(form.Competences[0].Title, QString("Lent un"));
        QCOMPARE(liveRows(form), 2);
        QVERIFY(TForm1::visible(form.CompChooseLabel));
        QVERIFY(!TForm1::visible(form.LoaderAnim));
        QCOMPARE(form.UserID, QString(12, ' ') + "1234");
        QCOMPARE(countOf(services.log(), "POST /button ELIGIBILITE"), 2);
    }
};

QTEST_MAIN(TestSessions)
#include "test_sessions.moc"
