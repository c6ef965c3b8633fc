// The window's life: first screen, fade, drag, quit, the login group, the press effect of
// the image buttons, the diagnostic version label and the rendered layout.
#include "desktop/window_system.h"
#include "support/menu_fixture.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QLabel>
#include <QTextLayout>
#include <QtTest>

using kestal::test::SettingsBaseVariable;
using kestal::test::TempConfigDir;

namespace {

// The form reads its settings while it is built, so a test sets up its configuration folder and
// file before calling this. Declaring the folder first also makes it outlive the form, as locals
// are destroyed in reverse order.
std::unique_ptr<TForm1> newForm() {
    return std::make_unique<TForm1>();
}

// A menu of one group holding two topics, and a top-level topic; no icons.
void buildMenu(TForm1& form) {
    // The order of the rows matters: tests reach the group as Competences[0] and its first topic
    // as Competences[1]. The two topics carry 0, the index of their group, where top-level rows
    // carry -1.
    kestal::test::buildMenu(form, {
                                      {-1, 0, "Ma commande", ""},
                                      {0, 1, "Suivre ma commande", "SUIVI"},
                                      {0, 1, "Annuler ma commande", "ANNUL"},
                                      {-1, 0, "Ma facture", "FACT"},
                                  });
}

// Background roles are dark and text roles light, so a field that took its colours from the
// application would show light text on dark.
QPalette darkPalette() {
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, QColor(0x20, 0x20, 0x24));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    return dark;
}

// Calls the timer's handler directly, without running the event loop, so the real timer cannot
// slip a step in between. Each value is read after its tick: the starting value is not in the
// list.
QList<int> ticks(TForm1& form, void (TForm1::*tick)(), int count) {
    QList<int> values;
    for (int i = 0; i < count; ++i) {
        (form.*tick)();
        values << form.AlphaBlendValue();
    }
    return values;
}

// Whether the edge of one logical pixel across, `edge`, is dark all along on `shot`: each
// device pixel row (or column) along it, away from the corners, has a dark pixel among the
// device pixels the edge covers.
bool edgeIsWhole(const QImage& shot, const QRect& edge, qreal ratio) {
    // The caller passes a strip one logical pixel thick, and the thin side tells its direction. A
    // strip one pixel wide is walked row by row, the others column by column.
    const bool across = edge.width() == 1; // a left or right edge: rows along it
    // The range is widened to every device pixel that the logical pixel touches, even partly. At
    // ratio 1.25, logical pixel 5 spans 6.25 to 7.5, so from is 6 and to is 8: device pixels 6 and
    // 7 are examined.
    const int from = int(std::floor((across ? edge.left() : edge.top()) * ratio));
    const int to = int(std::ceil(((across ? edge.left() : edge.top()) + 1) * ratio));
    // One logical pixel is left out at each end, where the neighbouring edges meet this one. With
    // ends 10 and 19 at ratio 1.25, first is ceil(13.75) = 14 and last is floor(23.75) - 1 = 22.
    const int first = int(std::ceil(((across ? edge.top() : edge.left()) + 1) * ratio));
    const int last = int(std::floor(((across ? edge.bottom() : edge.right())) * ratio)) - 1;
    for (int along = first; along <= last; ++along) {
        bool dark = false;
        // One dark pixel across the strip is enough, since a scaled line may fill only one of the
        // two device pixels it touches.
        for (int at = from; at < to && !dark; ++at)
            dark = qGray(across ? shot.pixel(at, along) : shot.pixel(along, at)) < 96;
        if (!dark)
            return false;
    }
    // An edge too short to leave anything between its corners gives an empty range, which counts
    // as a failure rather than as a whole edge.
    return first <= last;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Tests that need a window build a fresh form, so no
// state of a form passes from one to the next. Many call the timer handlers directly, to check
// exact steps without waiting for real time.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void firstScreen_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("returning");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("userId");
        // A null string, unlike an empty one, tells the test to write no file at all.
        QTest::newRow("no file") << QString() << false << "Bonjour"
                                 << "";
        QTest::newRow("logged out") << "[Config]\nID=\nName=\n"
                                    << false << "Bonjour"
                                    << "";
        // The identifier is expected padded with blanks on the left to 16 characters: 11 blanks
        // before the 5 digits here.
        QTest::newRow("remembered") << "[Config]\nID=12345\nName=M. Exemple\n"
                                    << true << "Bonjour M. Exemple"
                                    << "           12345";
        // At 20 characters the identifier is past the padded width and must not be cut. The
        // lower-case key and the blanks around the value check that neither disturbs the reading.
        QTest::newRow("long id unchanged")
            << "[Config]\nid = 12345678901234567890 \nname=Mme. Martin" << true
            << "Bonjour Mme. Martin"
            << "12345678901234567890";
        // The identifier alone makes a returning customer. With no name, the greeting keeps the
        // blank after "Bonjour".
        QTest::newRow("name missing") << "[Config]\nID=7\n"
                                      << true << "Bonjour " << QString(15, ' ') + "7";
    }
    void firstScreen() {
        QFETCH(QString, config);
        QFETCH(bool, returning);
        QFETCH(QString, greeting);
        QFETCH(QString, userId);
        TempConfigDir dir;
        // isNull, not isEmpty: only the row without a file may skip the writing.
        if (!config.isNull())
            dir.writeConfig(config);
        auto form = newForm();
        QCOMPARE(form->Label2->text(), greeting);
        QCOMPARE(form->UserID, userId);
        // TForm1::visible is used because the form is not shown here, and QWidget::isVisible is
        // false for any child of a hidden window.
        QCOMPARE(TForm1::visible(form->ChangeUser), returning);
        QCOMPARE(form->StartDelayedTimer->isActive(), returning);
        // The login controls are the reverse of the returning state: a remembered customer gets
        // the delayed start instead of the fields. The casts give the braced list a single element
        // type, without which it would not compile.
        for (QWidget* c : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->Edit2),
                           static_cast<QWidget*>(form->HelpLabel),
                           static_cast<QWidget*>(form->imgValiderLoginButton),
                           static_cast<QWidget*>(form->MDPOubli)})
            QCOMPARE(TForm1::visible(c), !returning);
        QCOMPARE(form->ConfigDir, dir.configDir());
        // This holds for the row without a file as well: the folder must exist once the form is
        // built.
        QVERIFY(QFileInfo(dir.configDir()).isDir());
    }

    void switches_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("recette");
        QTest::addColumn<bool>("proxy");
        // Keys are matched whatever their case, and the blanks around key and value are dropped
        // before the comparison.
        QTest::newRow("both on, spaced and upper case") << "[Config]\n RECETTE = 1 \nproxy=1 \n"
                                                        << true << true;
        // Only the exact text "1" switches an option on. "01" is refused though it is equal as a
        // number.
        QTest::newRow("not exactly 1") << "[Config]\nrecette=01\nproxy=true\n" << false << false;
        QTest::newRow("yes and on") << "[Config]\nrecette=yes\nproxy=on\n" << false << false;
        // The right key in another section does not count.
        QTest::newRow("missing") << "[Other]\nrecette=1\n" << false << false;
    }
    void switches() {
        QFETCH(QString, config);
        QFETCH(bool, recette);
        QFETCH(bool, proxy);
        TempConfigDir dir;
        dir.writeConfig(config);
        auto form = newForm();
        QCOMPARE(form->RecetteMode, recette);
        QCOMPARE(form->UseProxy, proxy);
        // Read once: editing the file later changes nothing for this run.
        dir.writeConfig("[Config]\nrecette=1\nproxy=1\n");
        QCOMPARE(form->RecetteMode, recette);
    }

    void unusableConfigFolderStartsAsNewCustomer() {
        QTemporaryDir base;
        // A plain file stands where the base folder should be, so no folder can be created under
        // it, whatever the rights of the user running the test.
        QFile blocker(base.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray old = qgetenv(SettingsBaseVariable);
        // The variable must point at the file before the form is built, as the form settles its
        // folder during construction. The former value is put back at the end because the
        // environment is shared by the whole process.
        qputenv(SettingsBaseVariable, base.filePath("blocker").toUtf8());
        auto form = newForm();
        QVERIFY(TForm1::visible(form->Edit1));
        QVERIFY(!form->StartDelayedTimer->isActive());
        qputenv(SettingsBaseVariable, old);
    }

    void fadeIn() {
        TempConfigDir dir;
        auto form = newForm();
        // The form starts fully transparent with its fade-in timer already running, before any
        // call to show.
        QCOMPARE(form->AlphaBlendValue(), 0);
        QVERIFY(form->FadeInTimer->isActive());
        QCOMPARE(form->FadeInTimer->interval(), 20);
        // Each tick adds 24. Ten ticks give 240; the eleventh would give 264, is held at 255 and
        // stops the timer.
        QCOMPARE(ticks(*form, &TForm1::FadeInTimerTimer, 11),
                 (QList<int>{24, 48, 72, 96, 120, 144, 168, 192, 216, 240, 255}));
        QVERIFY(!form->FadeInTimer->isActive());
    }

    void fadeOutClosesOnEleventhTick() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        // The fade-in is stopped and full opacity set by hand, so that the fade-out starts from a
        // known value.
        form->FadeInTimer->stop();
        form->setAlphaBlendValue(255);
        form->CloseImageClick();
        QVERIFY(form->FadeOutTimer->isActive());
        // Each tick takes 24 away: 255 - 10 * 24 = 15, still above zero, so the window must remain
        // open after the tenth.
        QCOMPARE(ticks(*form, &TForm1::FadeOutTimerTimer, 10),
                 (QList<int>{231, 207, 183, 159, 135, 111, 87, 63, 39, 15}));
        QVERIFY(form->isVisible());
        // 15 - 24 would be negative: the value is held at 0, and reaching 0 is what stops the
        // timer and closes the window.
        form->FadeOutTimerTimer();
        QCOMPARE(form->AlphaBlendValue(), 0);
        QVERIFY(!form->FadeOutTimer->isActive());
        QVERIFY(!form->isVisible());
    }

    void quitDuringTheFadeIn() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        // Four ticks bring the value to 4 * 24 = 96, the point from which the fade-out must go on.
        ticks(*form, &TForm1::FadeInTimerTimer, 4);
        form->CloseImageClick();
        QVERIFY(!form->FadeInTimer->isActive());
        // The fade-out starts from the current value, not from 255: 96 takes four ticks to reach
        // exactly 0. The window therefore closes on the value, not after a fixed number of ticks.
        QCOMPARE(ticks(*form, &TForm1::FadeOutTimerTimer, 4), (QList<int>{72, 48, 24, 0}));
        QVERIFY(!form->isVisible());
    }

    void quitControlsStartTheFadeOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("close cross") << "Label5";
        QTest::newRow("quit button") << "imgQuitterButton";
    }
    void quitControlsStartTheFadeOnce() {
        QFETCH(QString, control);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        // A fade-in still running would add back what the fade-out takes away; when their
        // ticks alternate the window never reaches the closing value.
        QTRY_VERIFY(!form->FadeInTimer->isActive());
        QWidget* w = control == "Label5" ? static_cast<QWidget*>(form->Label5)
                                         : static_cast<QWidget*>(form->imgQuitterButton);
        // Shown explicitly, so that the test does not depend on which controls the first screen
        // displays.
        w->show();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 10));
        QVERIFY(form->FadeOutTimer->isActive());
        // A second click that started the timer again would raise the remaining time back to the
        // whole interval. The short wait makes that visible, as the time left must only have gone
        // down.
        const int remaining = form->FadeOutTimer->remainingTime();
        QTest::qWait(5);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 10));
        QVERIFY(form->FadeOutTimer->remainingTime() <= remaining);
        // Here the real timer drives the fade to its end, with the event loop running while the
        // condition is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 2000);
    }

    // The press is given in the control's coordinates and the offset in the window's, so they
    // differ by the control's position. For the greeting label at (80, 56), a press at (10, 5)
    // gives (90, 61). The rows also use the three mouse buttons, as each of them must start a
    // drag.
    void drag_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("background")
            << "BGImage" << int(Qt::LeftButton) << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("greeting label")
            << "Label2" << int(Qt::LeftButton) << QPoint(10, 5) << QPoint(90, 61);
        QTest::newRow("help label, right button")
            << "HelpLabel" << int(Qt::RightButton) << QPoint(3, 4) << QPoint(75, 100);
        QTest::newRow("message label")
            << "MessageLabel" << int(Qt::MiddleButton) << QPoint(1, 2) << QPoint(49, 127);
    }
    void drag() {
        QFETCH(QString, control);
        QFETCH(int, button);
        QFETCH(QPoint, press);
        QFETCH(QPoint, offset);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        // Some of these labels are hidden on the login screen, the message label among them.
        w->show();
        QVERIFY(!form->FormMovingTimer->isActive());
        QTest::mousePress(w, Qt::MouseButton(button), {}, press);
        QVERIFY(form->Dragging);
        QCOMPARE(QPoint(form->DragOffsetX, form->DragOffsetY), offset);
        QVERIFY(form->FormMovingTimer->isActive());
        // The pointer is moved and the handler called directly: the window must follow at once to
        // the pointer less the offset. For the greeting label that is (700 - 90, 500 - 61) = (610,
        // 439).
        QCursor::setPos(700, 500);
        form->FormMovingTimerTimer();
        QCOMPARE(form->pos(), QPoint(700, 500) - offset);
        // The release must end both the dragging state and the timer; a timer left running would
        // keep the window tied to the pointer.
        QTest::mouseRelease(w, Qt::MouseButton(button), {}, press);
        QVERIFY(!form->Dragging);
        QVERIFY(!form->FormMovingTimer->isActive());
    }

    void pressesOnOtherControlsDoNotDrag() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        for (QWidget* w : {static_cast<QWidget*>(form->Label3), static_cast<QWidget*>(form->Edit1),
                           static_cast<QWidget*>(form->imgValiderLoginButton),
                           static_cast<QWidget*>(form->LblVersion)}) {
            // The right button: a press that drags the background but clicks nothing.
            QTest::mousePress(w, Qt::RightButton, {}, QPoint(2, 2));
            // The message names the control, since the loop would otherwise not tell which one
            // failed.
            QVERIFY2(!form->Dragging, qPrintable(w->objectName()));
            QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(2, 2));
        }
    }

    void showLogin_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("visible");
        QTest::newRow("linux, show") << "Linux" << true;
        QTest::newRow("linux, hide") << "Linux" << false;
        QTest::newRow("mac, show") << "MacOSX" << true;
        QTest::newRow("mac, hide") << "MacOSX" << false;
    }
    void showLogin() {
        QFETCH(QString, os);
        QFETCH(bool, visible);
        TempConfigDir dir;
        auto form = newForm();
        // The system name is replaced after construction, so both behaviours are checked on
        // whatever system runs the test.
        form->OSName = os;
        // The frames start in the opposite state to the one asked for. On Linux they must change
        // and on macOS they must not, and either mistake shows.
        form->Shape1->setVisible(!visible);
        form->Shape2->setVisible(!visible);
        // A different caption and three visible controls are set up first, so that the checks
        // below can only pass if ShowLogin itself resets them, when hiding as well as when
        // showing.
        form->HelpLabel->setCaption("other text");
        form->MessageLabel->show();
        form->imgValiderForgetPasswordButton->show();
        form->imgReturnLoginButton->show();
        form->ShowLogin(visible);
        for (QWidget* c :
             {static_cast<QWidget*>(form->HelpLabel), static_cast<QWidget*>(form->Label3),
              static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->Label4),
              static_cast<QWidget*>(form->Edit2), static_cast<QWidget*>(form->MDPOubli),
              static_cast<QWidget*>(form->imgValiderLoginButton)})
            QCOMPARE(TForm1::visible(c), visible);
        // On macOS the frames keep whatever state they had.
        const bool frames = os == "MacOSX" ? !visible : visible;
        QCOMPARE(TForm1::visible(form->Shape1), frames);
        QCOMPARE(TForm1::visible(form->Shape2), frames);
        QVERIFY(!TForm1::visible(form->MessageLabel));
        QVERIFY(!TForm1::visible(form->imgValiderForgetPasswordButton));
        QVERIFY(!TForm1::visible(form->imgReturnLoginButton));
        QCOMPARE(form->HelpLabel->text(),
                 QString("Veuillez vous connecter avec les identifiants de votre espace client "
                         "Orvaneweb"));
    }

    // The geometry is read after show, since that is the state the user sees and the native style
    // could otherwise resize the fields.
    void fieldsSitInTheirFramesOnceShown() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QCOMPARE(form->Edit1->geometry(), QRect(155, 149, 184, 19));
        QCOMPARE(form->Edit2->geometry(), QRect(155, 184, 184, 19));
        // The application has a focus widget only while one of its windows is active, which a test
        // platform may not grant. The form's own focusWidget still names the child chosen for the
        // focus.
        QVERIFY(form->Edit1->hasFocus() || QApplication::focusWidget() == form->Edit1 ||
                form->focusWidget() == form->Edit1);
    }

    void pressEffect_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("left, inside") << int(Qt::LeftButton) << QPoint(10, 10) << true;
        QTest::newRow("left, released outside") << int(Qt::LeftButton) << QPoint(300, 10) << false;
        QTest::newRow("right, inside") << int(Qt::RightButton) << QPoint(10, 10) << false;
    }
    void pressEffect() {
        QFETCH(int, button);
        QFETCH(QPoint, release);
        QFETCH(bool, clicked);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        TImage* b = form->imgQuitterButton;
        b->show();
        QCOMPARE(b->geometry(), QRect(170, 232, 106, 28));
        // Holds two answers: whether the click handler ran, and where the button stood at that
        // moment.
        std::optional<QPoint> placeAtClick;
        // The form's own handler is kept and called from the replacement, so that the fade-out
        // check at the end still sees the real effect of a click.
        auto action = b->OnClick;
        b->OnClick = [&](QObject* s) {
            placeAtClick = b->pos();
            action(s);
        };
        QTest::mousePress(b, Qt::MouseButton(button), {}, QPoint(10, 10));
        // Any button, not only the left one, moves the picture by one pixel right and down while
        // it is pressed.
        QCOMPARE(b->pos(), QPoint(171, 233));
        // Release at x 300 falls outside the button, which is 106 wide. The button must return to
        // its place all the same, but without a click.
        QTest::mouseRelease(b, Qt::MouseButton(button), {}, release);
        QCOMPARE(b->pos(), QPoint(170, 232));
        QCOMPARE(placeAtClick.has_value(), clicked);
        // The handler runs before the button moves back, so it sees the pressed position.
        if (clicked)
            QCOMPARE(*placeAtClick, QPoint(171, 233));
        QCOMPARE(form->FadeOutTimer->isActive(), clicked);
    }

    void imageButtonsAsLaidOut() {
        TempConfigDir dir;
        auto form = newForm();
        // Positions are checked whether or not the control is displayed. Some places overlap: the
        // first two share x 170 to 211 on the same rows, so showing both at once would have one
        // cover part of the other.
        const QList<QPair<TImage*, QRect>> expected = {
            {form->imgQuitterButton, {170, 232, 106, 28}},
            {form->imgNonMerciButton, {80, 232, 132, 28}},
            {form->imgRappelezMoiButton, {232, 232, 132, 28}},
            {form->imgValiderLoginButton, {176, 216, 108, 28}},
            {form->imgValiderForgetPasswordButton, {176, 191, 108, 28}},
            {form->imgReessayerButton, {161, 224, 132, 28}},
            {form->imgReturnLoginButton, {176, 223, 108, 28}},
            {form->ChangeUser, {350, 44, 41, 40}},
            {form->BackComp, {80, 96, 25, 17}},
            {form->LoaderAnim, {167, 150, 126, 22}},
        };
        for (const auto& [image, rect] : expected)
            QCOMPARE(image->geometry(), rect);
        QCOMPARE(form->size(), QSize(400, 300));
        QCOMPARE(form->BGImage->geometry(), QRect(0, 0, 400, 300));
    }

    void versionLabels() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QCOMPARE(form->LblVersion->text(), QString("v. 1.1.0.9"));
        QCOMPARE(form->AppVersion, QString("1.1"));
        QCOMPARE(form->VersionLabel->text(), QString("Version 1.1 (20141006-013908)"));
        QVERIFY(!TForm1::visible(form->VersionLabel));
        // The double-click on the background works as a switch: the first shows the detailed
        // version label, the second hides it again.
        QTest::mouseDClick(form->BGImage, Qt::LeftButton, {}, QPoint(200, 290));
        QVERIFY(TForm1::visible(form->VersionLabel));
        QTest::mouseDClick(form->BGImage, Qt::LeftButton, {}, QPoint(200, 290));
        QVERIFY(!TForm1::visible(form->VersionLabel));
    }

    void doubleClickCountsAsOneClick_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("image button") << "imgQuitterButton";
        QTest::newRow("close cross") << "Label5";
        QTest::newRow("label link") << "MDPOubli";
    }
    void doubleClickCountsAsOneClick() {
        QFETCH(QString, control);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        auto* w = form->findChild<QWidget*>(control);
        // OnClick belongs to a class beside QWidget, so the cast goes across from the widget found
        // by name. It gives null for a control without these events, which the next check catches.
        auto* events = dynamic_cast<ControlEvents*>(w);
        QVERIFY(events);
        w->show();
        const QPoint place = w->pos();
        int clicks = 0;
        // Replacing the handler also removes the control's real action, so no fade-out or change
        // of screen disturbs the count.
        events->OnClick = [&](QObject*) { ++clicks; };
        // What the window system sends: press, release, double-click, release.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 8));
        // Sent to a widget, mouseDClick delivers the double-click event alone, hence the separate
        // release after it.
        QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(clicks, 1);
        // The second press may have shifted the control; its release must bring it back even
        // though it counts no click.
        QCOMPARE(w->pos(), place);
        // A separate click afterwards counts again: only the second half of a double-click is
        // swallowed.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(clicks, 2);
    }

    // The control was hidden between the second press and its release.
    void aDoubleClickLeftUnfinishedSwallowsNothing() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        TImage* button = form->imgQuitterButton;
        button->show();
        int clicks = 0;
        button->OnClick = [&](QObject*) { ++clicks; };
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(4, 8));
        // The handler is called without a release event, so the widget never receives the end of
        // its double-click.
        button->OnMouseUp(MouseEvent{button, Qt::LeftButton, {}, 4, 8});
        // The first click counts one and this one must make two. If the unfinished double-click
        // were still remembered, this release would be swallowed and the total would stay at 1.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(clicks, 2);
    }

    // The second press lands on the entry that the first click brought under the pointer.
    void doubleClickOnAGroupOnlyOpensIt() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        buildMenu(*form);
        QWidget* group = form->Competences[0].CaptionLabel;
        QWidget* firstOfGroup = form->Competences[1].CaptionLabel;
        QTest::mouseClick(group, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(TForm1::visible(firstOfGroup));
        // Opening the group puts its first topic exactly where the group's row was, which is why a
        // second press in the same place reaches another widget.
        QCOMPARE(firstOfGroup->pos(), group->pos());
        // The events go to the topic, as a window system would send them to whatever now lies
        // under the pointer.
        QTest::mouseDClick(firstOfGroup, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(firstOfGroup, Qt::LeftButton, {}, QPoint(3, 3));
        // The group stays open under its title and no topic is chosen; a choice would have filled
        // SelectedCompetence.
        QCOMPARE(form->MenuTitle, QString("Ma commande"));
        QVERIFY(form->SelectedCompetence.isEmpty());
        QVERIFY(!TForm1::visible(form->imgRappelezMoiButton));
    }

    void passwordShowsOneStarPerCharacter() {
        TempConfigDir dir;
        auto form = newForm();
        form->Edit2->setText("abc d");
        // The blank counts as a character too: five characters, five stars, while text() still
        // returns what was typed.
        QCOMPARE(form->Edit2->displayText(), QString("*****"));
        QCOMPARE(form->Edit2->text(), QString("abc d"));
    }

    void fieldsStayWhiteUnderADarkTheme() {
        TempConfigDir dir;
        const QPalette original = QApplication::palette();
        // The palette is set before the form is built, so that the form is created under the dark
        // theme as it would be on such a desktop.
        QApplication::setPalette(darkPalette());
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Edit1->setText("client@exemple.fr");
        const QImage shot = form->grab().toImage();
        // Put back before the first check, because a failing check leaves the function at once and
        // the dark palette would then reach the following tests.
        QApplication::setPalette(original);
        for (TEdit* field : {form->Edit1, form->Edit2}) {
            QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
        }
        // x 330 is near the right end of the fields, which reach x 338, clear of the short text
        // typed at the left.
        QCOMPARE(shot.pixelColor(330, 160), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(330, 195), QColor(Qt::white));
        // The typed text is dark on the white field.
        int dark = 0;
        // The scan stays inside the first field, one pixel from its border, so the frame cannot be
        // counted as text. White text on white would leave the count at 0.
        for (int x = 156; x < 260; ++x)
            for (int y = 150; y < 167; ++y)
                dark += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    }

    // A menu built after a log-out (its worker was still running) must not cover the fields.
    void topicRowsLieBelowTheFields() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        buildMenu(*form);
        form->ShowLogin(true);
        // Makes sure that a topic row really is displayed; without one, the checks below would
        // pass without proving anything.
        QVERIFY(TForm1::visible(form->Competences[1].BackShape) ||
                TForm1::visible(form->Competences[0].BackShape));
        // childAt returns the topmost visible child at a point, so a row lying over the field
        // would be returned in its place. The points are within the fields: x 155 to 338, y 149 to
        // 167 and 184 to 202.
        QCOMPARE(form->childAt(300, 160), form->Edit1);
        QCOMPARE(form->childAt(300, 192), form->Edit2);
        QCOMPARE(form->childAt(200, 160), form->Edit1);
    }

    // With one screen the window is centred on it, as on the whole desktop.
    void centredOnTheOnlyScreen() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The premise of the test: the only screen is the whole desktop. With a second screen this
        // line fails first and tells why.
        QCOMPARE(screen, QGuiApplication::primaryScreen()->virtualGeometry());
        QCOMPARE(form->geometry().center(), screen.center());
    }

    void pointerPolling_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("polled");
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("offscreen") << "offscreen" << true;
        QTest::newRow("Windows") << "windows" << true;
        QTest::newRow("Wayland") << "wayland" << false;
        QTest::newRow("Wayland with EGL") << "wayland-egl" << false;
    }
    void pointerPolling() {
        QFETCH(QString, platform);
        QFETCH(bool, polled);
        // The drag follows the pointer by reading its position on a timer, which Wayland does not
        // offer to applications outside their own windows. The platform name is a parameter, so
        // each case can be checked on any system.
        QCOMPARE(pointerCanBePolled(platform), polled);
    }

    void windowOpacity_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("adjustable");
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("Windows") << "windows" << true;
        QTest::newRow("Windows, Direct2D") << "direct2d" << true;
        QTest::newRow("macOS") << "cocoa" << true;
        QTest::newRow("Wayland") << "wayland" << false;
        QTest::newRow("Wayland with EGL") << "wayland-egl" << false;
        // Offscreen is refused here though its pointer can be polled: the two questions are
        // answered separately for each platform.
        QTest::newRow("offscreen") << "offscreen" << false;
        QTest::newRow("framebuffer") << "linuxfb" << false;
        QTest::newRow("EGL full screen") << "eglfs" << false;
    }
    void windowOpacity() {
        QFETCH(QString, platform);
        QFETCH(bool, adjustable);
        QCOMPARE(windowOpacityAdjustable(platform), adjustable);
    }

    // Where the window cannot be translucent (here, offscreen) it is never asked to be: it
    // shows at full opacity while the fade's steps go on as everywhere.
    void fadeWithoutOpacity() {
        TempConfigDir dir;
        auto form = newForm();
        // The fade's own timer runs from the form's creation: stopped here so that the steps
        // below are the test's own, however slowly the window comes up.
        form->FadeInTimer->stop();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->AlphaBlendValue(), 0);
        // Two values are kept apart: AlphaBlendValue, the step of the fade, is 0, while the real
        // opacity stays at 1. Were the step applied here, the window would be invisible.
        QCOMPARE(form->windowOpacity(), 1.0);
        // The native window is asked as well as the widget. It exists only once the form has been
        // shown.
        QCOMPARE(form->windowHandle()->opacity(), 1.0);
        form->FadeInTimerTimer();
        QCOMPARE(form->AlphaBlendValue(), 24);
        QCOMPARE(form->windowOpacity(), 1.0);
    }

    // A message is wrapped within the white panel (x 60 to 389), centred where the label
    // centres it (x 228), never past the panel's edge or the window's; every line shows.
    void messagesStayInsideThePanel_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines"); // the leading line breaks' empty lines included
        // Two empty lines from the leading breaks and a sentence wrapped onto two lines make 4.
        QTest::newRow("not eligible")
            << "\n\nVotre compte ne permet pas encore d'être rappelé par un conseiller Orvane."
            << 4;
        QTest::newRow("account locked")
            << "\n\nCompte verrouillé après plusieurs tentatives infructueuses." << 4;
        QTest::newRow("one line as wide as the panel allows")
            << "\n\nUn problème est survenu. Merci de réessayer plus tard." << 3;
        QTest::newRow("short") << "\n\nNon éligible" << 3;
        // Nothing wraps here: two lines of text, an empty one, the number, another empty one and
        // the question make 6.
        QTest::newRow("the confirmation")
            << "Vous allez être recontacté par un conseiller Orvane\nau numéro suivant : "
               "\n\n+33612345678\n\nSouhaitez-vous lancer le rappel ?"
            << 6;
    }
    void messagesStayInsideThePanel() {
        QFETCH(QString, message);
        QFETCH(int, lines);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The login controls are hidden before the first picture, so that the two pictures differ
        // by the message alone.
        form->ShowLogin(false);
        const QImage without = form->grab().toImage();
        form->ShowMessageText(message.toStdString());
        const QImage with = form->grab().toImage();
        // Grows into the smallest rectangle around all the pixels that changed, which is where the
        // message was really painted, whatever the label's own geometry says.
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() >= 60 && ink.right() <= 389,
                 qPrintable(QString("ink from x %1 to %2").arg(ink.left()).arg(ink.right())));
        // The sum is twice the centre of the ink, which avoids halves: ink from 128 to 327 gives
        // 456 = 2 * 228. A difference of 2 allows the centre to be one pixel off.
        QVERIFY(qAbs(ink.left() + ink.right() + 1 - 2 * 228) <= 2);
        const TLabel* label = form->MessageLabel;
        // The height that the wrapped text needs at the label's width. If it were more than the
        // label's height, the last lines would be cut off.
        const int height = label->heightForWidth(label->width());
        QVERIFY(height <= label->height());
        // Dividing by the line spacing turns the height into a number of lines, empty ones
        // included; rounding absorbs small differences in font metrics.
        QCOMPARE(qRound(double(height) / label->fontMetrics().lineSpacing()), lines);
    }

    void hyphenJoinedToItsLetters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+2060, the word joiner, has no width and forbids a line break where it stands.
        const QString joiner(QChar(0x2060));
        // The joiner goes right after a hyphen that has a letter on both sides, so the word cannot
        // be split there.
        QTest::newRow("e-mail") << "l'adresse e-mail spécifiée"
                                << "l'adresse e-" + joiner + "mail spécifiée";
        QTest::newRow("two in a text")
            << "Peut-être en avez-vous une autre ?"
            << "Peut-" + joiner + "être en avez-" + joiner + "vous une autre ?";
        QTest::newRow("a dash between blanks") << "- Mot de passe oublié -"
                                               << "- Mot de passe oublié -";
        // Digits are not letters, so a number written with hyphens is left alone.
        QTest::newRow("between digits") << "01-23-45"
                                        << "01-23-45";
        // Each hyphen has a letter on one side only, and the text's ends must not be read past.
        QTest::newRow("at the ends") << "-e-"
                                     << "-e-";
        QTest::newRow("none") << "connecté(e)"
                              << "connecté(e)";
    }
    void hyphenJoinedToItsLetters() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(joinedAtHyphens(text), shown);
    }

    // A wrapping label never ends a line on the hyphen of a word; its text stays as it came.
    void messageNotBrokenAtAHyphen() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ShowLogin(false);
        const QString message =
            "\nImpossible d'envoyer les instructions sur l'adresse e-mail spécifiée.";
        form->ShowMessageText(message.toStdString());
        TLabel* label = form->MessageLabel;
        // The joiners belong to the display only: code that reads the caption back must find the
        // message as it was given.
        QCOMPARE(label->text(), message);
        // The lines as the label lays them out, at its width and in its font.
        auto linesOf = [label](const QString& text) {
            QTextLayout layout(text, label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QStringList lines;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set before the line is read: it decides how much text the line
                // takes, and so where the next one starts.
                line.setLineWidth(label->contentsRect().width());
                // Trimming drops the blank on which a line was broken, which would otherwise hide
                // a hyphen before it from the check below.
                lines << text.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            return lines;
        };
        const QStringList drawn = linesOf(joinedAtHyphens(message));
        for (const QString& line : drawn)
            QVERIFY2(!line.endsWith('-'), qPrintable(drawn.join(" | ")));
        // What the label paints is that text, drawn as a label of Qt draws it.
        QLabel same;
        // The copy takes over all that affects the drawing: font, colours, alignment, wrapping,
        // margins and size. Any one left out could make the pictures differ for a reason unrelated
        // to the text.
        same.setFont(label->font());
        same.setPalette(label->palette());
        same.setAlignment(label->alignment());
        same.setWordWrap(true);
        same.setContentsMargins(label->contentsMargins());
        same.setTextFormat(Qt::PlainText);
        same.setText(joinedAtHyphens(message));
        same.resize(label->size());
        auto painted = [](QWidget* widget) {
            QImage picture(widget->size(), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            // Empty flags leave out the window background that render draws by default, so only
            // what the labels themselves paint on the white is compared.
            widget->render(&picture, {}, {}, QWidget::RenderFlags());
            return picture;
        };
        QCOMPARE(painted(label), painted(&same));
    }

    // The frames around the two fields are whole at every scale a desktop offers: each of
    // their four edges is dark along its length, on the device pixels its logical pixel
    // covers. At 125 % an edge falls inside a device pixel.
    void fieldFramesWholeAtEveryScale_data() {
        QTest::addColumn<qreal>("ratio");
        for (const int percent : {100, 125, 150, 175, 200})
            QTest::addRow("%d %%", percent) << percent / 100.0;
    }
    void fieldFramesWholeAtEveryScale() {
        QFETCH(qreal, ratio);
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Drawn as on a screen of that scale: the window's painting is the same.
        QImage shot((QSizeF(form->size()) * ratio).toSize(), QImage::Format_ARGB32);
        // Set before rendering, as it makes the painter scale the window's logical coordinates up
        // to the whole picture.
        shot.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels until it is filled.
        shot.fill(Qt::transparent);
        form->render(&shot);
        // Pictures are saved only when the variable names a folder; an ordinary run writes none.
        if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("KESTAL_SCREENSHOTS") +
                      QString("/frames_at_%1_percent.png").arg(qRound(ratio * 100)));
        for (const TShape* frame : {form->Shape1, form->Shape2}) {
            const QRect g = frame->geometry();
            // QRect's right and bottom are the last column and row inside it, so these strips lie
            // on the frame's own outermost pixels. The names serve the failure message.
            const QList<QPair<QString, QRect>> edges = {
                {"top", QRect(g.left(), g.top(), g.width(), 1)},
                {"bottom", QRect(g.left(), g.bottom(), g.width(), 1)},
                {"left", QRect(g.left(), g.top(), 1, g.height())},
                {"right", QRect(g.right(), g.top(), 1, g.height())},
            };
            for (const auto& [name, edge] : edges)
                QVERIFY2(edgeIsWhole(shot, edge, ratio),
                         qPrintable(frame->objectName() + ' ' + name));
        }
    }

    // A broken picture or geometry shows in a handful of pixels of the rendered window.
    void renderedLayout() {
        TempConfigDir dir;
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QImage shot = form->grab().toImage();
        // grab returns device pixels, so this size also confirms that the window is drawn at scale
        // 1, on which the coordinates below depend.
        QCOMPARE(shot.size(), QSize(400, 300));
        const QColor red(0xC2, 0x00, 0x12);
        // Row 26 is the last of the red band at the top, and row 27, checked next, must already be
        // another colour: a band shifted or resized by one pixel is caught.
        for (int y : {0, 3, 26})
            for (int x : {2, 40, 330, 370})
                QCOMPARE(shot.pixelColor(x, y), red);
        QVERIFY(shot.pixelColor(40, 27) != red);
        for (QPoint p : {QPoint(100, 50), QPoint(385, 275), QPoint(200, 138), QPoint(300, 270)})
            QCOMPARE(shot.pixelColor(p), QColor(Qt::white));
        // The fields: white inside their black frames.
        QCOMPARE(shot.pixelColor(300, 160), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(300, 195), QColor(Qt::white));
        // These two points are on the frames, outside the fields themselves: x 150 is left of the
        // field's first column, 155, and x 345 right of its last, 338.
        QCOMPARE(shot.pixelColor(150, 160), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(345, 195), QColor(Qt::black));
        if (qEnvironmentVariableIsSet("KESTAL_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("KESTAL_SCREENSHOTS") + "/login.png");
    }
};

// Supplies the main function, which creates the application object and runs the class. The
// generated file is included after it because a class with Q_OBJECT declared in a source file
// needs its meta-object code in that same file.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
