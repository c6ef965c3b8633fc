#include "screenshots/screen_tour.h"

#include "demo-service/demo_server.h"
#include "demo-service/endpoints_file.h"
#include "screenshots/window_driver.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sstream>

namespace kestal::screenshots {
namespace {

// The stand-in services with a state folder of their own and a quiet request log.
class StandIn {
public:
    // The ports stay 0 in the options, so each instance gets free ones and two can run side by
    // side, as they do during updateQuestionScreen.
    explicit StandIn(bool announceUpdate) {
        demo::DemoOptions options;
        options.stateDir = state_.path().toStdString();
        options.announceUpdate = announceUpdate;
        server_ = std::make_unique<demo::DemoServer>(options, log_);
    }
    const demo::Endpoints& endpoints() const { return server_->endpoints(); }

private:
    // Members are destroyed in reverse order, so the server goes first, while the folder and the
    // log stream it was given still exist.
    QTemporaryDir state_;
    std::ostringstream log_;
    std::unique_ptr<demo::DemoServer> server_;
};

std::unique_ptr<TForm1> openWindow() {
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        throw TourError("the window was not shown");
    return form;
}

// Workers hand their steps to the window, so it goes only once they are gone.
void closeWindow(std::unique_ptr<TForm1>& form) {
    // The condition is true at once, so any waiting for workers is done by waitFor itself, not by
    // this test.
    WindowDriver::waitFor(QStringLiteral("the last worker to end"), [] { return true; });
    form.reset();
}

// Finds an entry by its exact title, which must match the text in the demo service's topic list.
// Entries without a caption label are passed over, since there would be nothing to click.
QWidget* entryText(TForm1& form, const QString& title) {
    for (const TCompetenceItem& item : form.Competences)
        if (item.Title == title && item.CaptionLabel)
            return item.CaptionLabel;
    throw TourError("no menu entry " + title.toStdString());
}

bool menuShown(TForm1& form) {
    return TForm1::visible(form.CompChooseLabel) && !form.Competences.isEmpty();
}

void loginScreens(TForm1& form, const WindowDriver& driver) {
    WindowDriver::type(form.Edit1, QStringLiteral("client@exemple.fr"));
    // A wrong password on purpose: the refusal screen is needed next, and its retry button is
    // where passwordResetScreens starts.
    WindowDriver::type(form.Edit2, QStringLiteral("mauvais"));
    driver.saveWindow(form, QStringLiteral("login"));
    WindowDriver::click(form.imgValiderLoginButton);
    WindowDriver::waitFor(QStringLiteral("the refusal"),
                          [&] { return TForm1::visible(form.imgReessayerButton); });
    driver.saveWindow(form, QStringLiteral("login_refused"));
}

void passwordResetScreens(TForm1& form, const WindowDriver& driver) {
    WindowDriver::click(form.imgReessayerButton);
    WindowDriver::click(form.MDPOubli);
    driver.saveWindow(form, QStringLiteral("password_reset"));
    WindowDriver::click(form.imgValiderForgetPasswordButton);
    WindowDriver::waitFor(QStringLiteral("the reset confirmation"),
                          [&] { return TForm1::visible(form.imgReturnLoginButton); });
    driver.saveWindow(form, QStringLiteral("reset_sent"));
    WindowDriver::click(form.imgReturnLoginButton);
}

void menuScreens(TForm1& form, const WindowDriver& driver) {
    // Only the password is replaced; the address typed in loginScreens is expected to be still in
    // Edit1.
    form.Edit2->clear();
    WindowDriver::type(form.Edit2, QStringLiteral("orvane2014"));
    WindowDriver::click(form.imgValiderLoginButton);
    WindowDriver::waitFor(QStringLiteral("the menu"), [&] { return menuShown(form); });
    WindowDriver::pointAt(entryText(form, QStringLiteral("Ma facture")));
    driver.saveWindow(form, QStringLiteral("menu"));
    WindowDriver::click(entryText(form, QStringLiteral("Ma commande")));
    driver.saveWindow(form, QStringLiteral("menu_group"));
    // This topic belongs to the group just clicked, so the group has to be opened first.
    WindowDriver::click(entryText(form, QStringLiteral("Suivre ma commande")));
    driver.saveWindow(form, QStringLiteral("topic_chosen"));
    WindowDriver::click(form.imgRappelezMoiButton);
    WindowDriver::waitFor(QStringLiteral("the service's answer"),
                          [&] { return TForm1::visible(form.imgQuitterButton); });
    driver.saveWindow(form, QStringLiteral("callback_sent"));
}

// The customer remembered by the first window comes back and declines the call.
void farewellScreen(const WindowDriver& driver) {
    // Nothing is typed here: the menu must appear without a login, which works only after
    // menuScreens has logged in successfully.
    auto form = openWindow();
    WindowDriver::waitFor(QStringLiteral("the menu of the returning customer"),
                          [&] { return menuShown(*form); });
    WindowDriver::click(entryText(*form, QStringLiteral("Ma facture")));
    WindowDriver::click(form->imgNonMerciButton);
    driver.saveWindow(*form, QStringLiteral("farewell"));
    closeWindow(form);
}

// The delayed start of a returning customer asks first; the answer "Non" lets it go on.
void updateQuestionScreen(const WindowDriver& driver) {
    StandIn announcing(true);
    qputenv("KESTAL_VERSION_URL", QByteArray::fromStdString(announcing.endpoints().versionUrl));
    auto form = openWindow();
    bool answered = false;
    QString failure;
    // A modal message box runs an event loop of its own, so code after the call that opened it
    // would wait for an answer. The timer still fires inside that loop and can photograph and
    // answer the box from there.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (answered || !box || !box->isVisible())
            return;
        // Set before the picture is taken, so that a further tick arriving while it is being saved
        // does not handle the box twice.
        answered = true;
        try {
            driver.saveWindowWithBox(*form, *box, QStringLiteral("update_question"));
        } catch (const TourError& e) {
            // An exception must not travel through Qt's event loop, so the message is kept and
            // thrown again once the window is closed. The box is still answered below, or the wait
            // would not end.
            failure = QString::fromUtf8(e.what());
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("Non"))
                button->click();
    });
    watch.start(50);
    // `answered` turns true before the button is clicked, so the menu is awaited as well to see
    // that the start went on.
    WindowDriver::waitFor(QStringLiteral("the update question"),
                          [&] { return answered && menuShown(*form); });
    watch.stop();
    closeWindow(form);
    if (!failure.isEmpty())
        throw TourError(failure.toStdString());
}

// The service's longer messages, which wrap within the white panel: a locked account's
// refusal and the answer to a customer who may not ask for a call yet.
void longMessageScreens(const WindowDriver& driver) {
    auto form = openWindow();
    WindowDriver::waitFor(QStringLiteral("the menu of the returning customer"),
                          [&] { return menuShown(*form); });
    WindowDriver::click(form->ChangeUser);
    WindowDriver::type(form->Edit1, QStringLiteral("verrouille@exemple.fr"));
    WindowDriver::type(form->Edit2, QStringLiteral("orvane2014"));
    WindowDriver::click(form->imgValiderLoginButton);
    WindowDriver::waitFor(QStringLiteral("the refusal of a locked account"),
                          [&] { return TForm1::visible(form->imgReessayerButton); });
    driver.saveWindow(*form, QStringLiteral("login_locked"));
    WindowDriver::click(form->imgReessayerButton);
    form->Edit1->clear();
    WindowDriver::type(form->Edit1, QStringLiteral("non.eligible@exemple.fr"));
    WindowDriver::click(form->imgValiderLoginButton);
    WindowDriver::waitFor(QStringLiteral("the answer to a customer not eligible"), [&] {
        return TForm1::visible(form->MessageLabel) && !TForm1::visible(form->LoaderAnim);
    });
    driver.saveWindow(*form, QStringLiteral("not_eligible"));
    closeWindow(form);
}

} // namespace

void takeTour(const QString& outputDir) {
    const WindowDriver driver(outputDir);
    StandIn standIn(false);
    demo::pointClientAt(standIn.endpoints());
    auto form = openWindow();
    loginScreens(*form, driver);
    passwordResetScreens(*form, driver);
    menuScreens(*form, driver);
    closeWindow(form);
    farewellScreen(driver);
    updateQuestionScreen(driver);
    // The announcing version service is gone with the update question.
    demo::pointClientAt(standIn.endpoints());
    longMessageScreens(driver);
}

} // namespace kestal::screenshots
