// Creation of the window, its first show, its fade-in and fade-out, and quitting.
#include "window/form1.h"

#include "controls/accessible_control.h"
#include "controls/user_input_hold.h"
#include "desktop/window_system.h"
#include "screens/login_texts.h"
#include "service/settings/atomic_file.h"
#include "service/settings/config_dir.h"
#include "service/system/native_path.h"
#include "service/work_meter.h"
#include "window/version_info.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

TForm1* Form1 = nullptr;

namespace {
constexpr int FadeStep = 24;
constexpr int IdentifierWidth = 16;
} // namespace

// The pictures live in a static library; their resource must be registered explicitly.
static void initPictures() {
    Q_INIT_RESOURCE(assets);
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Form1 = this;
    initPictures();
    installAccessibleControls();
    createLayout();
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

// Only the window's own background changes; the fields keep their white base.
void TForm1::setWindowColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

// The fades keep their steps and their timing everywhere; only where the window system
// cannot make the window translucent (Wayland) is it shown at full opacity throughout.
void TForm1::setAlphaBlendValue(int value) {
    alphaBlendValue_ = value;
    if (windowOpacityAdjustable(QGuiApplication::platformName())) {
        setWindowOpacity(value / 255.0);
        sendWindowSystemRequests();
    }
}

QString TForm1::OSVersion() const {
#if defined(Q_OS_MACOS)
    return QStringLiteral("MacOSX");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}

void TForm1::FormCreate() {
    AppVersion = builtAppVersion();
    LblVersion->setCaption(QStringLiteral("v. ") + fileVersionText());
    // The folder keeps the bytes its environment gave; the texts are for showing it.
    configDirPath_ = kestal::configDirectory();
    ConfigDir = kestal::sys::pathText(configDirPath_);
    ConfigDirUtf8 = ConfigDir;
    OSName = OSVersion();
    VersionLabel->setCaption(versionCaption(AppVersion));
    if (OSName == QLatin1String("MacOSX")) {
        Shape1->hide();
        Shape2->hide();
    }
    imgNonMerciButton->hide();
    imgRappelezMoiButton->hide();
    resize(400, 300);
    setFixedSize(400, 300);
    LoaderAnim->move(167, 150);
    LoaderPicture = std::make_unique<QPixmap>();
    LoaderFrame = 0;
    BackgroundPicture = std::make_unique<QPixmap>(ImageList1->GetBitmap(0));
    BGImage->setPicture(*BackgroundPicture);
    BGImage->resize(width(), height());
    *BackgroundPicture = QPixmap();
    setWindowColor(Qt::black);
    // A folder that cannot be made, or that is another user's, keeps nothing of ours and
    // gives us nothing to read: the program runs on its defaults.
    if (kestal::makeDirectories(configDirPath_))
        kestal::removeLeftoverTemporaryFiles(configDirPath_);
    else
        configDirPath_.clear();
    IniPropStorage1.setFile(configDirPath_.empty() ? std::string() : configDirPath_ + "config",
                            QStringLiteral("Config"));
    IniPropStorage1.Restore();
    RecetteMode = IniPropStorage1.ReadString("recette", "") == QLatin1String("1");
    UseProxy = IniPropStorage1.ReadString("proxy", "") == QLatin1String("1");
    if (IniPropStorage1.ReadString("ID", "").isEmpty()) {
        ShowLogin(true);
        return;
    }
    UserID = IniPropStorage1.ReadString("ID", "");
    while (UserID.size() < IdentifierWidth)
        UserID.prepend(' ');
    ShowLogin(false);
    ChangeUser->show();
    Label2->setCaption(texts::Greeting + ' ' + IniPropStorage1.ReadString("Name", ""));
    StartDelayedTimer->start();
}

void TForm1::FormShow() {
    if (OSName == QLatin1String("MacOSX")) {
        Shape1->hide();
        Shape2->hide();
    } else {
        // Sit the borderless fields inside their white frames.
        for (TEdit* edit : {Edit1, Edit2})
            edit->setGeometry(edit->x(), edit->y() + 5, edit->width(), edit->height() - 5);
    }
    // Without the e-mail field the window keeps the focus itself: activation would hand it
    // to the first control of the chain, the log-out icon, where a stray Enter logs out.
    if (visible(Edit1))
        Edit1->setFocus();
    else
        setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!centred_) {
        centred_ = true;
        centerOnPointerScreen();
    }
    FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    closed_ = true;
    QWidget::closeEvent(event);
}

// Centred on the whole desktop, a window of several screens would straddle their seam; the
// screen the customer is looking at is the one with the pointer.
void TForm1::centerOnPointerScreen() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm1::FadeInTimerTimer() {
    const kestal::MeasuredWork measured(kestal::Work::Animation);
    if (AlphaBlendValue() < 240) {
        setAlphaBlendValue(AlphaBlendValue() + FadeStep);
    } else {
        setAlphaBlendValue(255);
        FadeInTimer->stop();
    }
}

void TForm1::FadeOutTimerTimer() {
    const kestal::MeasuredWork measured(kestal::Work::Animation);
    if (AlphaBlendValue() > FadeStep) {
        setAlphaBlendValue(AlphaBlendValue() - FadeStep);
    } else {
        FadeOutTimer->stop();
        setAlphaBlendValue(0);
        close();
    }
}

// Enabling a running timer must not restart it, or repeated clicks would stretch the fade.
// A fade-in still running is ended: the two fades would cancel out and the window would
// never close.
void TForm1::CloseImageClick() {
    FadeInTimer->stop();
    if (!FadeOutTimer->isActive())
        FadeOutTimer->start();
}

void TForm1::ButtonQuitClick() {
    CloseImageClick();
}

void TForm1::BGImageDblClick() {
    VersionLabel->setVisible(!visible(VersionLabel));
}

void TForm1::Button1Click() {
    QMessageBox::information(this, QStringLiteral("Application Kestal Orvane"), Salt);
}
