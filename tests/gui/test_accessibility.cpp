// Every screen as a keyboard and screen reader user meets it: each visible control that
// does something has a name and a role, Tab reaches it, Enter and Space run it, the focus
// is drawn, the mouse never moves the focus, and new messages are announced.
#include "support/client_fixture.h"
#include "support/menu_fixture.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QtTest>
#include <algorithm>

using kestal::test::activeForm;
using kestal::test::TempConfigDir;

namespace {

void buildMenu(TForm1& form) {
    form.PhoneNumber = "+33612345678";
    kestal::test::buildMenu(form, {
                                      {-1, 0, "Ma commande", ""},
                                      {0, 1, "Suivre ma commande", "SUIVI"},
                                      {-1, 0, "Ma facture", "FACT"},
                                  });
}

// Two levels of groups: the back arrow of the inner one leads to the outer one.
void buildDeepMenu(TForm1& form) {
    form.PhoneNumber = "+33612345678";
    kestal::test::buildMenu(form, {
                                      {-1, 0, "Ma commande", ""},
                                      {0, 1, "Retour et échange", ""},
                                      {1, 2, "Retourner un article", "RET"},
                                      {-1, 0, "Ma facture", "FACT"},
                                  });
}

// Brings the window to one of its screens the way its handlers do.
void showScreen(TForm1& form, const QString& screen) {
    if (screen == "password reset") {
        form.MDPOubliClick();
    } else if (screen == "refused login") {
        form.ShowLogin(false);
        form.ShowMessageText("\n\nL'identification est erronée.");
        form.ShowRetryButton(kestal::Action::Relog);
    } else if (screen == "topic menu") {
        form.ShowLogin(false);
        form.ChangeUser->show();
        buildMenu(form);
    } else if (screen == "inside a group") {
        showScreen(form, "topic menu");
        form.OnCompetenceClick(form.Competences[0].CaptionLabel);
    } else if (screen == "topic chosen") {
        showScreen(form, "inside a group");
        form.OnCompetenceClick(form.Competences[1].CaptionLabel);
    } else if (screen == "farewell") {
        showScreen(form, "topic chosen");
        form.NOButtonClick();
    }
}

// A control that acts on a click; the message label's click does nothing.
bool isActionable(const TForm1& form, QWidget* control) {
    if (control == form.MessageLabel || !control->isVisibleTo(&form))
        return false;
    const auto* events = dynamic_cast<ControlEvents*>(control);
    return (events && events->OnClick) || qobject_cast<QLineEdit*>(control);
}

QList<QWidget*> actionableControls(const TForm1& form) {
    QList<QWidget*> found;
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isActionable(form, control))
            found << control;
    return found;
}

// The controls the focus lands on while Tab is pressed round the whole window.
QSet<QWidget*> reachedByTab(TForm1& form) {
    QSet<QWidget*> reached;
    form.setFocus();
    for (int press = 0; press < 40; ++press) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &form, Qt::Key_Tab);
        if (QApplication::focusWidget())
            reached << QApplication::focusWidget();
    }
    return reached;
}

QAccessibleInterface* accessibleOf(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control);
}

QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window:
        return "window";
    case QAccessible::Button:
        return "button";
    case QAccessible::EditableText:
        return "text field";
    case QAccessible::StaticText:
        return "label";
    case QAccessible::Graphic:
        return "picture";
    case QAccessible::Client:
        return "panel";
    default:
        return QString("role %1").arg(int(role));
    }
}

// What a screen reader reads of the window: every shown object, in tree order, with its
// role, name, states and the label relation of the fields.
QString describe(QAccessibleInterface* node, int depth) {
    QString line = QString(depth * 2, ' ') + roleName(node->role());
    const QString name = node->text(QAccessible::Name);
    if (!name.isEmpty())
        line += " \"" + QString(name).replace('\n', "\\n") + '"';
    const QString value = node->text(QAccessible::Value);
    if (!value.isEmpty())
        line += " value \"" + value + '"';
    const QAccessible::State state = node->state();
    if (state.focusable)
        line += " [focusable]";
    if (state.focused)
        line += " [focused]";
    if (state.passwordEdit)
        line += " [password]";
    for (const auto& [other, relation] : node->relations(QAccessible::Label))
        line += " (labelled by \"" + other->text(QAccessible::Name) + "\")";
    if (auto* actions = node->actionInterface(); actions && node->role() == QAccessible::Button)
        line += " actions: " + actions->actionNames().join(", ");
    line += '\n';
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child && !child->state().invisible)
            line += describe(child, depth + 1);
    }
    return line;
}

// The shown objects of the window that say they have the focus.
QStringList focusedObjects(TForm1& form) {
    QStringList focused;
    QAccessibleInterface* window = accessibleOf(&form);
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (child && !child->state().invisible && child->state().focused)
            focused << roleName(child->role()) + " " + child->text(QAccessible::Name);
    }
    return focused;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void everyActionNamedAndReachable_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("actions");
        QTest::newRow("login") << "login" << 5;
        QTest::newRow("password reset") << "password reset" << 4;
        QTest::newRow("refused login") << "refused login" << 2;
        QTest::newRow("topic menu") << "topic menu" << 6;
        QTest::newRow("inside a group") << "inside a group" << 5;
        QTest::newRow("topic chosen") << "topic chosen" << 5;
        QTest::newRow("farewell") << "farewell" << 3;
    }
    void everyActionNamedAndReachable() {
        QFETCH(QString, screen);
        QFETCH(int, actions);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        showScreen(*form, screen);
        const QList<QWidget*> controls = actionableControls(*form);
        QCOMPARE(controls.size(), actions);
        const QSet<QWidget*> reached = reachedByTab(*form);
        QAccessibleInterface* window = accessibleOf(form.get());
        for (QWidget* control : controls) {
            const char* which =
                qPrintable(control->objectName() + " " + control->property("text").toString());
            // A topic's icon is reached, named and pressed through its row's text.
            QWidget* stop = control->focusProxy() ? control->focusProxy() : control;
            QAccessibleInterface* node = accessibleOf(stop);
            QVERIFY2(node && node->isValid(), which);
            QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(), which);
            const bool field = qobject_cast<QLineEdit*>(stop);
            QVERIFY2(node->role() == (field ? QAccessible::EditableText : QAccessible::Button),
                     which);
            QVERIFY2(!node->state().invisible, which);
            QVERIFY2(window->indexOfChild(accessibleOf(control)) >= 0, which);
            QVERIFY2(reached.contains(stop), which);
            if (!field)
                QVERIFY2(node->actionInterface()->actionNames().contains(
                             QAccessibleActionInterface::pressAction()),
                         which);
        }
        // Nothing else takes the focus: no hidden text box, no hidden control.
        for (QWidget* focused : reached)
            QVERIFY2(focused == form.get() || focused->isVisible(),
                     qPrintable(focused->objectName()));
    }

    void namesAsTheCustomerReadsThem() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        const QList<QPair<QWidget*, QString>> expected = {
            {form->imgValiderLoginButton, "Valider"},
            {form->imgValiderForgetPasswordButton, "Valider"},
            {form->imgQuitterButton, "Quitter"},
            {form->imgNonMerciButton, "Non merci"},
            {form->imgRappelezMoiButton, "Rappelez-moi !"},
            {form->imgReessayerButton, "Réessayer"},
            {form->imgReturnLoginButton, "Retour"},
            {form->Label5, "Fermer la fenêtre"},
            {form->ChangeUser, "Se déconnecter"},
            {form->MDPOubli, "Mot de passe oublié ?"},
            {form->Edit1, "E-Mail :"},
            {form->Edit2, "Mot de passe :"},
        };
        for (const auto& [control, name] : expected)
            QCOMPARE(accessibleOf(control)->text(QAccessible::Name), name);
        // The cross's tooltip is the window's own word for it.
        QCOMPARE(form->Label5->toolTip(), QString("Quitter"));
        // The back arrow is named by where it leads, which changes with the level.
        showScreen(*form, "inside a group");
        QCOMPARE(accessibleOf(form->BackComp)->text(QAccessible::Name),
                 QString("Revenir à l'accueil"));
        QCOMPARE(accessibleOf(form->BackComp)->role(), QAccessible::Button);
        QCOMPARE(accessibleOf(form->Competences[1].CaptionLabel)->text(QAccessible::Name),
                 QString("Suivre ma commande"));
    }

    void tabOrderFollowsTheScreen() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->Edit1);
        QList<QWidget*> order;
        for (int press = 0; press < 5; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        QCOMPARE(order, (QList<QWidget*>{form->Edit2, form->imgValiderLoginButton, form->MDPOubli,
                                         form->Label5, form->Edit1}));
    }

    // A remembered customer starts on the greeting: no control has the focus until Tab.
    void returningCustomerStartsWithNoControlFocused() {
        TempConfigDir dir;
        dir.rememberCustomer();
        auto form = activeForm();
        QVERIFY(form);
        QCOMPARE(QApplication::focusWidget(), form.get());
        QTest::keyClick(form.get(), Qt::Key_Return);
        QVERIFY(TForm1::visible(form->ChangeUser));
        QTest::keyClick(form.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->ChangeUser);
    }

    void enterAndSpaceActivate_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void enterAndSpaceActivate() {
        QFETCH(int, key);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        form->MDPOubli->setFocus();
        QTest::keyClick(form->MDPOubli, Qt::Key(key));
        QVERIFY(TForm1::visible(form->imgReturnLoginButton));
        QVERIFY(!TForm1::visible(form->Edit2));
        form->imgReturnLoginButton->setFocus();
        QTest::keyClick(form->imgReturnLoginButton, Qt::Key(key));
        QVERIFY(TForm1::visible(form->Edit2));
        // The button hid itself: the focus is not passed on to the close cross; the window
        // holds it until the login screen is whole, then the e-mail field takes it.
        QCOMPARE(QApplication::focusWidget(), form.get());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        showScreen(*form, "topic menu");
        form->Competences[0].CaptionLabel->setFocus();
        QTest::keyClick(form->Competences[0].CaptionLabel, Qt::Key(key));
        QCOMPARE(form->MenuTitle, QString("Ma commande"));
        QVERIFY(TForm1::visible(form->Competences[1].CaptionLabel));
        form->Label5->setFocus();
        QTest::keyClick(form->Label5, Qt::Key(key));
        QVERIFY(form->FadeOutTimer->isActive());
    }

    void screenReaderPressRunsTheClick() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        accessibleOf(form->MDPOubli)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(TForm1::visible(form->imgValiderForgetPasswordButton));
    }

    // The customer typing in a field and clicking a picture keeps typing in the field.
    void mouseLeavesTheFocusAlone() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->Edit1);
        QTest::mouseClick(form->MDPOubli, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QTest::mouseClick(form->imgReturnLoginButton, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        QCOMPARE(form->Edit1->text(), QString("abc"));
    }

    // Enter in the password field hides the login fields; the focus must not fall into a
    // text box below the window, where typing and Tab would be lost.
    void enterInThePasswordFieldKeepsTheFocusInSight() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        form->Edit2->setFocus();
        form->ShowLogin(false);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != form->Memo1 && focused != form->ReturnStrings);
        form->ShowRetryButton(kestal::Action::Relog);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(QApplication::focusWidget(), form->imgReessayerButton);
    }

    void focusIsDrawn_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("image button") << "imgValiderLoginButton";
        QTest::newRow("close cross") << "Label5";
        QTest::newRow("link") << "MDPOubli";
    }
    void focusIsDrawn() {
        QFETCH(QString, control);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        auto* w = form->findChild<QWidget*>(control);
        const QImage before = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasFocus());
        const QImage focused = w->grab().toImage();
        QVERIFY(before != focused);
        w->clearFocus();
        QCOMPARE(w->grab().toImage(), before);
    }

    // Each new message is announced once, when it is on screen; a hidden one is not.
    void messagesAreAnnounced() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        QSignalSpy announced(form->MessageLabel, &TLabel::announced);
        form->ShowMessageText("\n\nL'identification est erronée.");
        form->ShowMessageText("\nUn problème est survenu.");
        form->MessageLabel->hide();
        form->MessageLabel->setCaption("hidden");
        form->MessageLabel->setCaption("\n\nAu revoir !");
        form->MessageLabel->show();
        QStringList texts;
        for (const QList<QVariant>& arguments : announced)
            texts << arguments.at(0).toString();
        QCOMPARE(texts, (QStringList{"\n\nL'identification est erronée.",
                                     "\nUn problème est survenu.", "\n\nAu revoir !"}));
    }

    // The two "Quitter" of the last screen: the quit button keeps its caption, the cross
    // says what it does.
    void lastScreenTellsTheTwoQuitsApart() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        showScreen(*form, "farewell");
        QVERIFY(TForm1::visible(form->imgQuitterButton));
        QCOMPARE(accessibleOf(form->imgQuitterButton)->text(QAccessible::Name), QString("Quitter"));
        QCOMPARE(accessibleOf(form->Label5)->text(QAccessible::Name), QString("Fermer la fenêtre"));
        QCOMPARE(form->Label5->toolTip(), QString("Quitter"));
    }

    // A topic row is one stop of Tab: its text takes the focus, and its icon, which hands
    // the focus on to the text, neither says it has it nor draws a frame of its own.
    void topicRowFocusedOnce() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        showScreen(*form, "topic menu");
        const TCompetenceItem& row = form->Competences[0];
        const QImage icon = row.IconImage->grab().toImage();
        row.CaptionLabel->setFocus(Qt::TabFocusReason);
        QVERIFY(row.CaptionLabel->hasFocus());
        QCOMPARE(focusedObjects(*form), QStringList{"button Ma commande"});
        const QAccessible::State iconState = accessibleOf(row.IconImage)->state();
        QVERIFY(!iconState.focused);
        QVERIFY(!iconState.focusable);
        QCOMPARE(accessibleOf(row.IconImage)->text(QAccessible::Name), QString("Ma commande"));
        QCOMPARE(row.IconImage->grab().toImage(), icon);
        // Tab on: the next row has the focus, once, and the first row's text has no frame.
        const QImage unfocusedText = form->Competences[2].CaptionLabel->grab().toImage();
        QTest::keyClick(row.CaptionLabel, Qt::Key_Tab);
        QCOMPARE(focusedObjects(*form), QStringList{"button Ma facture"});
        QVERIFY(form->Competences[2].CaptionLabel->grab().toImage() != unfocusedText);
    }

    // The line breaks that place a message lower are not read out; the label shows them.
    void messageNamedWithoutItsLeadingBreaks_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::newRow("two breaks") << "\n\nL'identification est erronée."
                                    << "L'identification est erronée.";
        QTest::newRow("one break, and one inside")
            << "\nUn problème est survenu.\n\nÊtes-vous bien connecté à Internet ?"
            << "Un problème est survenu.\n\nÊtes-vous bien connecté à Internet ?";
        QTest::newRow("none") << "Au revoir !"
                              << "Au revoir !";
    }
    void messageNamedWithoutItsLeadingBreaks() {
        QFETCH(QString, message);
        QFETCH(QString, name);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        form->ShowLogin(false);
        // An earlier message with breaks leaves nothing of its name behind.
        form->ShowMessageText("\n\nUn problème est survenu.");
        form->ShowMessageText(message.toStdString());
        QCOMPARE(form->MessageLabel->text(), message);
        QCOMPARE(accessibleOf(form->MessageLabel)->text(QAccessible::Name), name);
    }

    // The back arrow is named with its hint, which says where it leads.
    void backArrowNamedWhereItLeads_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("name");
        QTest::newRow("a group of the top") << QStringList{"Ma commande"} << "Revenir à l'accueil";
        QTest::newRow("a group inside a group")
            << QStringList{"Ma commande", "Retour et échange"} << "Revenir au menu \"Ma commande\"";
        QTest::newRow("a topic inside it")
            << QStringList{"Ma commande", "Retour et échange", "Retourner un article"}
            << "Revenir au menu \"Retour et échange\"";
        QTest::newRow("a topic of the top") << QStringList{"Ma facture"} << "Revenir à l'accueil";
    }
    void backArrowNamedWhereItLeads() {
        QFETCH(QStringList, opened);
        QFETCH(QString, name);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        form->ShowLogin(false);
        buildDeepMenu(*form);
        for (const QString& title : opened) {
            const auto entry =
                std::find_if(form->Competences.begin(), form->Competences.end(),
                             [&](const TCompetenceItem& item) { return item.Title == title; });
            QVERIFY(entry != form->Competences.end());
            form->OnCompetenceClick(entry->CaptionLabel);
        }
        QCOMPARE(form->BackComp->toolTip(), name);
        QCOMPARE(accessibleOf(form->BackComp)->text(QAccessible::Name), name);
        // The control's own accessible name, whose every change Qt tells screen readers of
        // (a name read from the tooltip changes without a word to them).
        QCOMPARE(form->BackComp->accessibleName(), name);
    }

    // Escape in the menu does what the back arrow does, wherever the focus is; at the top
    // level, where there is no back arrow, it does nothing.
    void escapeGoesBack_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("backArrow");
        QTest::newRow("top level") << QStringList{} << "Que concerne votre demande ?" << false;
        QTest::newRow("a group") << QStringList{"Ma commande"} << "Que concerne votre demande ?"
                                 << false;
        QTest::newRow("a group inside a group")
            << QStringList{"Ma commande", "Retour et échange"} << "Ma commande" << true;
        QTest::newRow("a chosen topic")
            << QStringList{"Ma commande", "Retour et échange", "Retourner un article"}
            << "Retour et échange" << true;
    }
    void escapeGoesBack() {
        QFETCH(QStringList, opened);
        QFETCH(QString, title);
        QFETCH(bool, backArrow);
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        form->ShowLogin(false);
        buildDeepMenu(*form);
        for (const QString& entryTitle : opened)
            for (const TCompetenceItem& item : form->Competences)
                if (item.Title == entryTitle) {
                    form->OnCompetenceClick(item.CaptionLabel);
                    break;
                }
        QCoreApplication::sendPostedEvents();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(form->CompChooseLabel->text(), title);
        QCOMPARE(TForm1::visible(form->BackComp), backArrow);
        QVERIFY(!TForm1::visible(form->imgRappelezMoiButton));
        QVERIFY(form->SelectedCompetence.isEmpty());
    }

    // Printed for the record: the login screen as a screen reader gets it.
    void loginScreenTree() {
        TempConfigDir dir;
        auto form = activeForm();
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->Edit1);
        const QString tree = describe(accessibleOf(form.get()), 0);
        qInfo().noquote() << "\n" << tree;
        QVERIFY(tree.contains("button \"Valider\" [focusable] actions: Press"));
        QVERIFY(tree.contains("text field \"E-Mail :\" [focusable] [focused]"));
        QVERIFY(tree.contains("button \"Fermer la fenêtre\""));
        QVERIFY(!tree.contains("Memo"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
