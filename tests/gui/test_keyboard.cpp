// The window at the keyboard and the clipboard, against fake services on 127.0.0.1:
// credentials pasted, dropped or committed with their line breaks, Enter on each screen
// with a field, and where the focus goes when a screen change hides the control that held
// it. Real key, clipboard, drop and input method events.
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QtTest>

using namespace kestal::test;

namespace {

// A group holding a topic, and a top-level topic; icons from the fake service.
std::string topicAnswer(const FakeServices& services) {
    // The last argument is the depth: the group and "Ma facture" are at 0 and make up the first
    // screen, while "Suivre ma commande" at 1 appears once the group is opened.
    const std::string icons = services.callbackUrl("/icons/");
    return eligibleAnswer({groupLine(icons + "commande", "Ma commande", 0),
                           topicLine("SUIVI", icons + "livraison", "Suivre ma commande", 1),
                           topicLine("FACT", icons + "facture", "Ma facture", 0)});
}

// The account service: the password "bon" logs in, any other is refused; a reset is sent
// except to the address "hs@exemple.fr".
Reply accountAnswer(const RecordedRequest& request) {
    // A GET is the request for a token, which comes before a reset. The other requests are told
    // apart by their operation, so what gets past the LoginEC test is a reset.
    if (request.method == "GET")
        return jsonReply(R"({"token":{"value":"T0k3n"}})");
    // The password must match exactly: "  bon " with its blanks is refused. Tests that look at the
    // request itself do not depend on this answer.
    if (requestMember(request, "operation") == "LoginEC")
        return requestMember(request, "password") == "bon" ? acceptedLogin("1234", "M", "Exemple")
                                                           : accountError("401", "refusé");
    if (requestMember(request, "email") == "hs@exemple.fr")
        return accountError("500", "boîte hors service");
    return jsonReply(R"({"result":{"status":"200","message":"x"}})");
}

// The account service of accountAnswer and the topics of topicAnswer: a visit that reaches
// the menu.
void answerUpToTheMenu(FakeServices& services) {
    // Must be called before the window sends anything, as it replaces the answers the fake
    // services would otherwise give.
    services.account = accountAnswer;
    services.eligibilityAnswer = topicAnswer(services);
}

// A control by its layout name, or a topic row's text as "topic:" + its title.
QWidget* control(TForm1& form, const QString& name) {
    // The prefix is 6 characters long, so "topic:Ma facture" looks for the title "Ma facture".
    // Only the rows now in Competences are searched: a topic of a group that is not open gives
    // null.
    if (name.startsWith("topic:")) {
        for (const TCompetenceItem& item : form.Competences)
            if (item.Title == name.mid(6))
                return item.CaptionLabel;
        return nullptr;
    }
    // Only direct children of the window count, so a widget of the same name deeper down is not
    // taken for the control. An unknown name gives null.
    return form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// The reverse of control(), so that a row can name the expected focus in the same way as the
// controls it presses. With no focus at all the result is an empty name, which fails the
// comparison instead of crashing.
QString nameOf(TForm1& form, const QWidget* focused) {
    for (const TCompetenceItem& item : form.Competences)
        if (focused && item.CaptionLabel == focused)
            return "topic:" + item.Title;
    return focused ? focused->objectName() : QString();
}

// The screen settles: workers end and what the window posted to itself is handled.
bool settle() {
    // The workers come first, because what they hand to the window as they end may itself be a
    // posted event. Delivering the events earlier would leave the screen half changed.
    if (!waitForWorkers())
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// Tab to `name` and press Enter there, as the customer does.
bool pressEnterOn(TForm1& form, const QString& name) {
    QWidget* target = control(form, name);
    // A control that is absent or hidden cannot be reached with Tab, so the step fails here
    // instead of sending a key to something the customer does not see.
    if (!target || !TForm1::visible(target))
        return false;
    target->setFocus(Qt::TabFocusReason);
    // The target is not touched after this key: the screen change it causes may replace the topic
    // rows.
    QTest::keyClick(target, Qt::Key_Return);
    return settle();
}

void paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // QLineEdit selects its whole text when the focus arrives with Tab, but nothing happens when
    // it already has the focus. So text typed just before is kept and the paste goes in at the
    // cursor.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void drop(QLineEdit* field, const QString& text) {
    // The events hold no more than a pointer to this object. It lives on the stack, which is
    // enough because sendEvent returns once the event has been handled.
    QMimeData data;
    data.setText(text);
    // Close to the right edge, beyond a short text, so the drop lands at its end.
    const QPointF at(field->width() - 2, field->height() / 2);
    // Enter, move and drop are sent in the order of a real drag, so the field gets to accept the
    // drag before the text arrives.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &dropped);
}

// What an input method (a dictation tool, a compose sequence) hands over in one piece.
void commit(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    QInputMethodEvent event;
    // The text goes in at the cursor without a key press or a paste, so a field that dropped line
    // breaks in those two ways alone would let this one through.
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

void enter(QLineEdit* field, const QString& way, const QString& text) {
    // The words are those of the "way" column. Any other word, "input method" in the rows, is
    // handed over by commit().
    if (way == "paste")
        paste(field, text);
    else if (way == "drop")
        drop(field, text);
    else
        commit(field, text);
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    // Also reached when a check has ended a test early, so that no worker runs on into the next
    // one.
    void cleanup() { QVERIFY(waitForWorkers()); }

    void noLineBreakInAField_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // already in the field, cursor at its end
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");
        // The expected cursor is the length of the kept text, 17 characters for this address: the
        // line break has gone and has not left the cursor one place too far.
        QTest::newRow("address pasted with its line break") << "paste"
                                                            << "Edit1"
                                                            << ""
                                                            << "client@exemple.fr\n"
                                                            << "client@exemple.fr" << 17;
        QTest::newRow("address pasted with CR LF") << "paste"
                                                   << "Edit1"
                                                   << ""
                                                   << "client@exemple.fr\r\n"
                                                   << "client@exemple.fr" << 17;
        QTest::newRow("password pasted with its line break") << "paste"
                                                             << "Edit2"
                                                             << ""
                                                             << "secret\n"
                                                             << "secret" << 6;
        // The breaks are removed, not turned into blanks: from "\r\nc d\re\n" there remains "c
        // de", which after "ab" gives "abc de", 6 characters long. The CR standing alone goes like
        // the others.
        QTest::newRow("line breaks inside and a lone CR") << "paste"
                                                          << "Edit2"
                                                          << "ab"
                                                          << "\r\nc d\re\n"
                                                          << "abc de" << 6;
        // Nothing but the final line break is taken: three blanks, two words of four letters and
        // the tab make the 12 characters. Trimming here would change the password.
        QTest::newRow("blanks stay, only line breaks go") << "paste"
                                                          << "Edit2"
                                                          << ""
                                                          << " pass word \t\n"
                                                          << " pass word \t" << 12;
        QTest::newRow("address dropped from a mail") << "drop"
                                                     << "Edit1"
                                                     << ""
                                                     << "client@exemple.fr\r\n"
                                                     << "client@exemple.fr" << 17;
        QTest::newRow("password dropped") << "drop"
                                          << "Edit2"
                                          << ""
                                          << "\nsecret\n"
                                          << "secret" << 6;
        // The field already holds the 6 characters of "client". The 11 that are left of the
        // committed text follow them, which puts the cursor at 17.
        QTest::newRow("committed by an input method") << "input method"
                                                      << "Edit1"
                                                      << "client"
                                                      << "@exemple.fr\n"
                                                      << "client@exemple.fr" << 17;
    }
    void noLineBreakInAField() {
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, entered);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        // Made before the window so that the window finds a settings folder of its own, and
        // destroyed after it.
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        auto* edit = form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // The focus is given while the field is empty. The entry that follows finds the field
        // focused already and so does not select and replace what was typed.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, typed);
        enter(edit, way, entered);
        QCOMPARE(edit->text(), kept);
        // A field that cleaned its text but misplaced the cursor would pass the check above, and
        // the customer's next characters would land in the wrong place.
        QCOMPARE(edit->cursorPosition(), cursor);
        // Typing goes on where the cursor is.
        QTest::keyClicks(edit, "z");
        QCOMPARE(edit->text(), kept + "z");
    }

    // What reaches the account service: the address without blanks or line breaks at its
    // ends, the password as typed, without line breaks.
    void pastedCredentialsAreSentClean_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailSent");
        QTest::addColumn<QString>("passwordSent");
        QTest::newRow("both with a line break") << "client@exemple.fr\n"
                                                << "bon\n"
                                                << "client@exemple.fr"
                                                << "bon";
        QTest::newRow("CR LF") << "client@exemple.fr\r\n"
                               << "bon\r\n"
                               << "client@exemple.fr"
                               << "bon";
        // Two steps are at work: the field drops the line break, and the blanks and the tab around
        // the address go when it is sent.
        QTest::newRow("blanks around the address") << " \tclient@exemple.fr \n"
                                                   << "bon"
                                                   << "client@exemple.fr"
                                                   << "bon";
        // The password gets the first of those steps alone. "  bon \n" is sent as "  bon ", with
        // two blanks before and one after.
        QTest::newRow("blanks around the password are part of it") << "client@exemple.fr"
                                                                   << "  bon \n"
                                                                   << "client@exemple.fr"
                                                                   << "  bon ";
        QTest::newRow("blanks inside the password too") << "client@exemple.fr"
                                                        << "b o\tn"
                                                        << "client@exemple.fr"
                                                        << "b o\tn";
    }
    void pastedCredentialsAreSentClean() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailSent);
        QFETCH(QString, passwordSent);
        FakeServices services;
        services.account = accountAnswer;
        auto form = activeForm();
        QVERIFY(form);
        paste(form->Edit1, email);
        paste(form->Edit2, password);
        // Enter in the password field submits the login, with no button involved.
        QTest::keyClick(form->Edit2, Qt::Key_Return);
        QVERIFY(waitForWorkers());
        // A login asks for no token first, so it is the first request the account service gets.
        const RecordedRequest login = services.accountRequests().at(0);
        QCOMPARE(QString::fromStdString(requestMember(login, "email")), emailSent);
        QCOMPARE(QString::fromStdString(requestMember(login, "password")), passwordSent);
        // Looks at the raw body as well, because the two members read above would not show an
        // encoded line break elsewhere in it.
        QVERIFY(login.body.find("%0A") == std::string::npos);
        QVERIFY(login.body.find("%0D") == std::string::npos);
    }

    // The reset sends the address the same way.
    void resetSendsTheAddressWithoutBlanks() {
        FakeServices services;
        services.account = accountAnswer;
        auto form = activeForm();
        QVERIFY(form);
        QTest::mouseClick(form->MDPOubli, Qt::LeftButton, {}, QPoint(3, 3));
        paste(form->Edit1, "  client@exemple.fr\r\n");
        // The field keeps the two leading blanks and loses just the line break. The address is
        // trimmed on its way out, not under the customer's eyes.
        QCOMPARE(form->Edit1->text(), QString("  client@exemple.fr"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QVERIFY(waitForWorkers());
        // Index 1, because the token is asked for first and the reset comes second.
        QCOMPARE(requestMember(services.accountRequests().at(1), "email"),
                 std::string("client@exemple.fr"));
    }

    void enterOnTheResetScreen_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("sends the reset")
            << "client@exemple.fr" << QStringList{"token", "reset"} << QStringList{};
        // Three blanks count as no address. The empty list of steps says that not even the token
        // is asked for.
        QTest::newRow("blank address: the error box")
            << "   " << QStringList{}
            << QStringList{"Vous devez renseigner votre adresse e-mail !"};
    }
    void enterOnTheResetScreen() {
        QFETCH(QString, email);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        FakeServices services;
        services.account = accountAnswer;
        auto form = activeForm();
        QVERIFY(form);
        // Must be in place before Enter is pressed: a modal box keeps the key press from returning
        // until someone answers it. In the row that sends the reset it has nothing to answer.
        ModalAnswerer answerer({"OK"});
        QTest::mouseClick(form->MDPOubli, Qt::LeftButton, {}, QPoint(3, 3));
        form->Edit1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->Edit1, email);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QVERIFY(settle());
        QCOMPARE(services.steps(), steps);
        QStringList shown;
        for (const auto& box : answerer.seen)
            shown << box.text;
        QCOMPARE(shown, boxes);
        // Never to the hidden password field.
        QVERIFY(form->focusWidget() != form->Edit2);
        // Once the reset is sent, the focus moves on to Retour. After the error box it is back in
        // the address field, where the customer can correct the address at once.
        if (boxes.isEmpty())
            QCOMPARE(form->focusWidget(), form->imgReturnLoginButton);
        else
            QCOMPARE(form->focusWidget(), form->Edit1);
    }

    // Each row presses Enter on one control after the other, as the customer reaches them
    // with Tab, and says where the focus is once the last screen has settled.
    void focusOfTheNextScreen_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("enterOn");
        QTest::addColumn<QString>("focus");
        const QString email = "client@exemple.fr";
        // Both fields are filled before the first key, so a row can go through a screen without
        // typing. Here Enter on the link opens the reset screen, and Enter on its Retour comes
        // back.
        QTest::newRow("Retour of the reset screen")
            << email << "" << QStringList{"MDPOubli", "imgReturnLoginButton"} << "Edit1";
        QTest::newRow("refused login: Réessayer")
            << email << "mauvais" << QStringList{"Edit2"} << "imgReessayerButton";
        QTest::newRow("Réessayer back on the login screen")
            << email << "mauvais" << QStringList{"Edit2", "imgReessayerButton"} << "Edit1";
        QTest::newRow("Valider of the login screen, refused")
            << email << "mauvais" << QStringList{"imgValiderLoginButton"} << "imgReessayerButton";
        QTest::newRow("reset sent: Retour")
            << email << "" << QStringList{"MDPOubli", "Edit1"} << "imgReturnLoginButton";
        QTest::newRow("reset sent, Retour: the login screen")
            << email << "" << QStringList{"MDPOubli", "Edit1", "imgReturnLoginButton"} << "Edit1";
        // This address is the one accountAnswer fails with an error 500. Réessayer then returns to
        // the reset screen, not to the login.
        QTest::newRow("reset failed, Réessayer: the reset screen")
            << "hs@exemple.fr"
            << "" << QStringList{"MDPOubli", "Edit1", "imgReessayerButton"} << "Edit1";
        QTest::newRow("login accepted: the first topic")
            << email << "bon" << QStringList{"Edit2"} << "topic:Ma commande";
        // The arrow comes before the group's topics in Tab order. The focus lands there although
        // the key was pressed on a topic.
        QTest::newRow("a group opened: the back arrow, first in Tab order")
            << email << "bon" << QStringList{"Edit2", "topic:Ma commande"} << "BackComp";
        QTest::newRow("inside a group: a topic of the group")
            << email << "bon"
            << QStringList{"Edit2", "topic:Ma commande", "topic:Suivre ma commande"} << "BackComp";
        QTest::newRow("back to the top: the first topic")
            << email << "bon" << QStringList{"Edit2", "topic:Ma commande", "BackComp"}
            << "topic:Ma commande";
        // With the focus on the call button, an Enter held a little too long would ask for a call.
        // secondEnterAfterATopicAsksNoCall plays exactly that.
        QTest::newRow("a topic chosen: the back arrow, not the call")
            << email << "bon" << QStringList{"Edit2", "topic:Ma facture"} << "BackComp";
        QTest::newRow("call declined: Quitter")
            << email << "bon" << QStringList{"Edit2", "topic:Ma facture", "imgNonMerciButton"}
            << "imgQuitterButton";
        QTest::newRow("call asked: Quitter")
            << email << "bon" << QStringList{"Edit2", "topic:Ma facture", "imgRappelezMoiButton"}
            << "imgQuitterButton";
        QTest::newRow("log-out: the e-mail field")
            << email << "bon" << QStringList{"Edit2", "ChangeUser"} << "Edit1";
    }
    void focusOfTheNextScreen() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QStringList, enterOn);
        QFETCH(QString, focus);
        FakeServices services;
        answerUpToTheMenu(services);
        auto form = activeForm();
        QVERIFY(form);
        form->Edit1->setText(email);
        form->Edit2->setText(password);
        // The first step that cannot be done stops the row and prints the name of its control,
        // which tells where the visit went astray.
        for (const QString& name : enterOn)
            QVERIFY2(pressEnterOn(*form, name), qPrintable(name));
        // This is the focus of the whole application, which is null while none of its windows is
        // active. It needs the active window that activeForm() gives.
        QCOMPARE(nameOf(*form, QApplication::focusWidget()), focus);
        // Typing and Enter act at once: Tab is not needed first.
        QVERIFY(QApplication::focusWidget()->isVisible());
    }

    // A window that is not the active one (no window manager, or the customer busy in
    // another window) still takes the keys the window system gives it, at its own focus
    // control: a screen change must not leave that on a hidden control either.
    void focusOfTheNextScreenInAnInactiveWindow_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("enterIn");
        QTest::addColumn<QString>("focus");
        QTest::newRow("login accepted: the first topic") << "bon"
                                                         << "Edit2"
                                                         << "topic:Ma commande";
        QTest::newRow("refused login: Réessayer") << "mauvais"
                                                  << "Edit2"
                                                  << "imgReessayerButton";
        QTest::newRow("Retour of the reset screen") << ""
                                                    << "imgReturnLoginButton"
                                                    << "Edit1";
    }
    void focusOfTheNextScreenInAnInactiveWindow() {
        QFETCH(QString, password);
        QFETCH(QString, enterIn);
        QFETCH(QString, focus);
        FakeServices services;
        answerUpToTheMenu(services);
        auto form = activeForm();
        QVERIFY(form);
        // The reset screen is opened while the window is still active, so that the Retour button
        // is on screen when the focus is put on it below.
        if (enterIn == "imgReturnLoginButton")
            QVERIFY(pressEnterOn(*form, "MDPOubli"));
        // A second window takes the activation. Without waiting for it, the form could still be
        // active and the test would repeat focusOfTheNextScreen.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        form->Edit1->setText("client@exemple.fr");
        form->Edit2->setText(password);
        // In an inactive window this sets the window's own focus control and leaves the
        // application's focus where it is.
        control(*form, enterIn)->setFocus(Qt::TabFocusReason);
        // The key goes to the native window and not to a chosen widget, so the form itself decides
        // which of its controls gets it.
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        QVERIFY(settle());
        // The form's own focus is read here, because the application's belongs to the other
        // window.
        QCOMPARE(nameOf(*form, form->focusWidget()), focus);
        // The next Enter acts on the new screen, not on the hidden control.
        ModalAnswerer answers({"enter"});
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        QVERIFY(settle());
        QVERIFY(answers.seen.empty());
    }

    // Enter held down, or pressed once more, after choosing a topic asks for no call.
    void secondEnterAfterATopicAsksNoCall() {
        FakeServices services;
        answerUpToTheMenu(services);
        auto form = activeForm();
        QVERIFY(form);
        form->Edit1->setText("client@exemple.fr");
        form->Edit2->setText("bon");
        QVERIFY(pressEnterOn(*form, "Edit2"));
        QVERIFY(pressEnterOn(*form, "topic:Ma facture"));
        // The question of the call must be on screen first. Otherwise the last check would hold
        // without the second Enter having done anything.
        QVERIFY(TForm1::visible(form->imgRappelezMoiButton));
        // Sent to whatever has the focus, as a key held down would be. That is the back arrow, so
        // this Enter leaves the question and the call button disappears.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(settle());
        QVERIFY(!services.steps().contains("dring"));
        QVERIFY(!TForm1::visible(form->imgRappelezMoiButton));
    }

    // A remembered customer's window starts with the focus on itself and keeps it when the
    // menu comes: nothing it held was hidden, and the log-out icon never takes it.
    void rememberedCustomerKeepsTheWindowFocused() {
        FakeServices services;
        services.eligibilityAnswer = topicAnswer(services);
        // Written before the window is built, so that it starts as a remembered customer's and not
        // on the login screen.
        services.config().rememberCustomer();
        auto form = activeForm();
        QVERIFY(form);
        QCOMPARE(QApplication::focusWidget(), form.get());
        form->StartDelayedTimerTimer();
        QVERIFY(settle());
        // Proves that the menu did come. Without it, an unchanged focus could just mean that the
        // screen never changed.
        QVERIFY(!form->Competences.isEmpty());
        QCOMPARE(QApplication::focusWidget(), form.get());
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
