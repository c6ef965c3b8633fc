// The window's controls as the layout places them: kind, geometry, text, font, colour,
// initial visibility, cursor and tooltip. Window creation then adjusts a few of them.
#include "controls/fonts.h"
#include "controls/password_echo.h"
#include "screens/login_texts.h"
#include "service/callback/menu_navigation.h"
#include "window/form1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace {

const QColor Black(0x00, 0x00, 0x00);
const QColor White(0xFF, 0xFF, 0xFF);
const QString CloseCrossName = QStringLiteral("Fermer la fenêtre");

// The white panel of the background covers x 60 to 389: its first column, and the first
// one past it.
constexpr int PanelLeft = 60;
constexpr int PanelRight = 390;

// A label that reaches past the white panel (the message label runs from x 48 to 408,
// beyond the window's right edge too) wraps its text within the panel, still centred on
// the label: equal margins at both ends, as wide as the nearer panel edge asks.
void wrapWithinPanel(QLabel* label) {
    const int centre = label->x() + label->width() / 2;
    const int halfWidth = std::min(centre - PanelLeft, PanelRight - centre);
    const int margin = std::max(0, label->width() / 2 - halfWidth);
    label->setContentsMargins(margin, 0, margin, 0);
}

QStringList loaderFrames() {
    QStringList frames;
    for (int k = 0; k < 12; ++k)
        frames << QStringLiteral(":/pictures/loader_%1.png").arg(k, 2, 10, QLatin1Char('0'));
    return frames;
}

} // namespace

void TForm1::createLayout() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Application Kestal Orvane"));
    setFont(pixelFont(Face::Tahoma, 13));
    setWindowColor(QColor(0x51, 0x5E, 0x53));
    setAutoFillBackground(true);
    resize(481, 618);
    setAlphaBlendValue(0);
    createComponents();
    createScreenControls();
    createImageButtons();
    createNativeControls();
    nameControls();
    bindEvents();
    setKeyboardOrder();
}

// Controls carry their layout names, so that they can be found by name.
void TForm1::nameControls() {
    const std::pair<QObject*, const char*> names[] = {
        {BGImage, "BGImage"},
        {Label1, "Label1"},
        {Label4, "Label4"},
        {Label3, "Label3"},
        {Shape1, "Shape1"},
        {Shape2, "Shape2"},
        {MessageLabel, "MessageLabel"},
        {HelpLabel, "HelpLabel"},
        {ThreadActionLabel, "ThreadActionLabel"},
        {Label2, "Label2"},
        {VersionLabel, "VersionLabel"},
        {MDPOubli, "MDPOubli"},
        {CompChooseLabel, "CompChooseLabel"},
        {LoaderAnim, "LoaderAnim"},
        {LblVersion, "LblVersion"},
        {BackComp, "BackComp"},
        {ChangeUser, "ChangeUser"},
        {imgQuitterButton, "imgQuitterButton"},
        {imgNonMerciButton, "imgNonMerciButton"},
        {imgRappelezMoiButton, "imgRappelezMoiButton"},
        {imgValiderLoginButton, "imgValiderLoginButton"},
        {imgValiderForgetPasswordButton, "imgValiderForgetPasswordButton"},
        {imgReessayerButton, "imgReessayerButton"},
        {Label5, "Label5"},
        {imgReturnLoginButton, "imgReturnLoginButton"},
        {Edit1, "Edit1"},
        {Edit2, "Edit2"},
        {Memo1, "Memo1"},
        {ReturnStrings, "ReturnStrings"},
        {GetSALTButton, "GetSALTButton"},
        {Button1, "Button1"},
        {Button2, "Button2"},
        {Button3, "Button3"},
        {UpdateCheckButton, "UpdateCheckButton"},
        {FadeInTimer, "FadeInTimer"},
        {FadeOutTimer, "FadeOutTimer"},
        {FormMovingTimer, "FormMovingTimer"},
        {StartDelayedTimer, "StartDelayedTimer"},
        {LoadingAnimTimer, "LoadingAnimTimer"},
        {ThreadTimeOut, "ThreadTimeOut"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
}

void TForm1::createComponents() {
    auto timer = [this](int interval, bool running) {
        auto* t = new QTimer(this);
        t->setInterval(interval);
        t->setTimerType(Qt::PreciseTimer);
        if (running)
            t->start();
        return t;
    };
    FadeInTimer = timer(20, true);
    FadeOutTimer = timer(20, false);
    FormMovingTimer = timer(1, false);
    StartDelayedTimer = timer(1500, false);
    LoadingAnimTimer = timer(100, true);
    ThreadTimeOut = timer(20000, false);
    IniPropStorage1.IniFileName = QStringLiteral("cfg");
    IniPropStorage1.IniSection = QStringLiteral("Config");
    ImageList1 = std::make_unique<TImageList>(
        QSize(400, 300), QStringList{QStringLiteral(":/pictures/background.png")});
    ImageList2 = std::make_unique<TImageList>(
        QSize(32, 32), QStringList{QStringLiteral(":/pictures/cross_red.png"),
                                   QStringLiteral(":/pictures/cross_dark.png")});
    ImageListLoader = std::make_unique<TImageList>(QSize(126, 22), loaderFrames());
}

void TForm1::createScreenControls() {
    BGImage = newImage({0, 0, 481, 618});
    BGImage->Stretch = true;
    BGImage->Smooth = true;
    Label1 = newLabel({352, 264, 37, 16}, "Label1", pixelFont(Face::Tahoma, 13), White, false);
    Label1->hide();
    Label4 = newLabel({66, 183, 78, 14}, texts::PasswordCaption, pixelFont(Face::Tahoma, 12), Black,
                      false);
    Label3 = newLabel({108, 148, 40, 14}, texts::EmailCaption, pixelFont(Face::Tahoma, 12), Black,
                      false);
    Shape1 = new TShape(this);
    Shape1->setGeometry(150, 144, 196, 27);
    Shape2 = new TShape(this);
    Shape2->setGeometry(150, 179, 196, 27);
    MessageLabel =
        newLabel({48, 125, 360, 102}, "MessageLabel", pixelFont(Face::Tahoma, 13), Black, true);
    MessageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MessageLabel->setWordWrap(true);
    wrapWithinPanel(MessageLabel);
    MessageLabel->setCursor(Qt::ArrowCursor);
    MessageLabel->announceChanges = true;
    MessageLabel->hide();
    HelpLabel =
        newLabel({72, 96, 304, 48}, texts::LoginHelp, pixelFont(Face::Tahoma, 12), Black, true);
    HelpLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    HelpLabel->setWordWrap(true);
    ThreadActionLabel = newLabel({168, 74, 106, 16}, "ThreadActionLabel",
                                 pixelFont(Face::Tahoma, 13), Black, false);
    ThreadActionLabel->hide();
    Label2 = newLabel({80, 56, 280, 24}, texts::Greeting, pixelFont(Face::SystemDefault, 16, true),
                      QColor(0xC7, 0x00, 0x00), true);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    VersionLabel = newLabel({5, 280, 42, 16}, "Version", pixelFont(Face::Tahoma, 13),
                            QColor(0x52, 0x52, 0x52), false);
    VersionLabel->hide();
    MDPOubli = newLabel({168, 248, 125, 16}, texts::ForgottenPassword,
                        pixelFont(Face::Tahoma, 13, false, true), Black, false);
    MDPOubli->setCursor(Qt::PointingHandCursor);
    MDPOubli->setActivatable();
    CompChooseLabel = newLabel({112, 96, 274, 16}, QString::fromUtf8(kestal::MenuHeading),
                               pixelFont(Face::Tahoma, 13), QColor(0x80, 0x80, 0x80), true);
    CompChooseLabel->hide();
    LoaderAnim = newImage({31, 176, 126, 22});
    LoaderAnim->AutoSize = true;
    LoaderAnim->hide();
    LblVersion = newLabel({300, 282, 94, 16}, "LblVersion", pixelFont(Face::Tahoma, 12),
                          QColor(0x4C, 0x4C, 0x4C), true);
    LblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    BackComp = newImage({80, 96, 25, 17});
    BackComp->Stretch = true;
    BackComp->Tag = -1;
    BackComp->setCursor(Qt::PointingHandCursor);
    BackComp->setActivatable();
    BackComp->setPicture(QStringLiteral(":/pictures/back_arrow.png"));
    BackComp->hide();
    ChangeUser = newImage({350, 44, 41, 40});
    ChangeUser->AutoSize = true;
    ChangeUser->setCursor(Qt::PointingHandCursor);
    ChangeUser->setToolTip(QStringLiteral("Se déconnecter"));
    ChangeUser->setActivatable();
    ChangeUser->setPicture(QStringLiteral(":/pictures/change_user.png"));
    ChangeUser->hide();
}

// Each image button is named by the caption painted on its picture.
void TForm1::createImageButtons() {
    imgQuitterButton = newImageButton({170, 232}, "btn_quitter.png", "Quitter");
    imgNonMerciButton = newImageButton({80, 232}, "btn_non_merci.png", "Non merci");
    imgRappelezMoiButton = newImageButton({232, 232}, "btn_rappelez_moi.png", "Rappelez-moi !");
    imgValiderLoginButton = newImageButton({176, 216}, "btn_valider.png", "Valider");
    imgValiderForgetPasswordButton = newImageButton({176, 191}, "btn_valider.png", "Valider");
    imgReessayerButton = newImageButton({161, 224}, "btn_reessayer.png", "Réessayer");
    Label5 = newLabel({382, -2, 12, 28}, "x", pixelFont(Face::Arial, 24), White, false);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setToolTip(QStringLiteral("Quitter"));
    // The quit button of the last screen is "Quitter" too: a screen reader tells the two apart.
    Label5->setAccessibleName(CloseCrossName);
    Label5->setActivatable();
    imgReturnLoginButton = newImageButton({176, 223}, "btn_retour.png", "Retour");
}

void TForm1::createNativeControls() {
    auto edit = [this](const QRect& geometry) {
        auto* e = new TEdit(this);
        e->setGeometry(geometry);
        e->setFont(pixelFont(Face::Tahoma, 13));
        e->setFontColor(Black);
        return e;
    };
    Edit1 = edit({155, 144, 184, 24});
    Edit2 = edit({155, 179, 184, 24});
    echoPasswordAsStars(Edit2);
    Label3->setBuddy(Edit1);
    Label4->setBuddy(Edit2);
    // Nothing writes or reads the developer text boxes. Below the visible area they would
    // still take the focus and be read out by screen readers, so they stay hidden.
    auto memo = [this](const QRect& geometry, const QString& text) {
        auto* m = new QPlainTextEdit(text, this);
        m->setFocusPolicy(Qt::NoFocus);
        m->hide();
        m->setGeometry(geometry);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return m;
    };
    Memo1 = memo({13, 312, 303, 66}, "Memo1");
    ReturnStrings = memo({16, 384, 299, 106}, "Memo2");
    GetSALTButton = newButton({352, 328, 71, 21}, "SALT");
    Button1 = newButton({416, 272, 42, 17}, "DSalt");
    Button2 = newButton({352, 232, 56, 19}, "Eligibilite");
    Button3 = newButton({352, 296, 56, 23}, "Button3");
    UpdateCheckButton = newButton({352, 207, 96, 18}, "CheckVersion");
    // Tab order as laid out: the two text boxes, SALT, DSalt, the fields, the other buttons.
    QWidget* order[] = {Memo1, ReturnStrings, GetSALTButton, Button1,          Edit1,
                        Edit2, Button2,       Button3,       UpdateCheckButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

TLabel* TForm1::newLabel(const QRect& geometry, const QString& caption, const QFont& font,
                         const QColor& color, bool fixedSize) {
    auto* label = new TLabel(this);
    label->AutoSize = !fixedSize;
    label->setFont(font);
    label->setFontColor(color);
    label->setGeometry(geometry);
    label->setCaption(caption);
    return label;
}

TImage* TForm1::newImage(const QRect& geometry) {
    auto* image = new TImage(this);
    image->setGeometry(geometry);
    return image;
}

// Image buttons are sized to their picture, show the hand cursor and start hidden.
TImage* TForm1::newImageButton(const QPoint& place, const QString& picture,
                               const QString& caption) {
    auto* button = new TImage(this);
    button->AutoSize = true;
    button->move(place);
    button->setPicture(QStringLiteral(":/pictures/") + picture);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(caption);
    button->setActivatable();
    button->hide();
    return button;
}

QPushButton* TForm1::newButton(const QRect& geometry, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    button->hide();
    return button;
}
