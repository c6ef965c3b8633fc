#pragma once

#include "controls/controls.h"
#include "controls/image_list.h"
#include "service/callback/menu_navigation.h"
#include "service/worker/call_context.h"
#include "service/worker/call_thread_host.h"
#include "service/worker/session.h"
#include "window/competence_item.h"
#include "window/customer_state.h"
#include "window/ini_prop_storage.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class ScreenFocus;
class TCallThread;
class UserInputHold;
struct ActivationRequest;

// The one window of the program. Its screens are sets of its controls; its member
// functions are defined in the file of the screen they belong to. The state of the
// customer at the window (CustomerState) is part of the window's state, replaced whole
// when a session starts.
class TForm1 : public QWidget, public kestal::CallThreadHost, public CustomerState {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Controls, in paint order (later ones above earlier ones) ---
    TImage* BGImage;
    TLabel* Label1;
    TLabel* Label4;
    TLabel* Label3;
    TShape* Shape1;
    TShape* Shape2;
    TLabel* MessageLabel;
    TLabel* HelpLabel;
    TLabel* ThreadActionLabel;
    TLabel* Label2;
    TLabel* VersionLabel;
    TLabel* MDPOubli;
    TLabel* CompChooseLabel;
    TImage* LoaderAnim;
    TLabel* LblVersion;
    TImage* BackComp;
    TImage* ChangeUser;
    TImage* imgQuitterButton;
    TImage* imgNonMerciButton;
    TImage* imgRappelezMoiButton;
    TImage* imgValiderLoginButton;
    TImage* imgValiderForgetPasswordButton;
    TImage* imgReessayerButton;
    TLabel* Label5;
    TImage* imgReturnLoginButton;
    // Native controls lie above every image, label and shape.
    TEdit* Edit1;
    TEdit* Edit2;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* ReturnStrings;
    QPushButton* GetSALTButton;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* UpdateCheckButton;

    // --- Components without a visible form ---
    QTimer* FadeInTimer;
    QTimer* FadeOutTimer;
    QTimer* FormMovingTimer;
    QTimer* StartDelayedTimer;
    QTimer* LoadingAnimTimer;
    QTimer* ThreadTimeOut;
    TIniPropStorage IniPropStorage1;
    std::unique_ptr<TImageList> ImageList1;
    std::unique_ptr<TImageList> ImageList2;
    std::unique_ptr<TImageList> ImageListLoader;

    // --- Window state shared by the window, its handlers and the worker (the customer's
    // part is in CustomerState) ---
    QPointer<TCallThread> CallThread; // the worker started last; null once it has ended
    bool UseProxy = false;
    bool Dragging = false;
    std::int32_t DragOffsetX = 0;
    std::int32_t DragOffsetY = 0;
    std::int32_t LoaderFrame = 0;
    std::unique_ptr<QPixmap> BackgroundPicture;
    std::unique_ptr<QPixmap> LoaderPicture;
    QString OSName;
    QString ConfigDir;
    QString ConfigDirUtf8;
    bool RecetteMode = false;
    QString MessageText;
    QString ActionText;
    std::int32_t RequestStartTime = 0;
    QString RetryAction;
    QString AppVersion;

    void setWindowColor(const QColor& color);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void setAlphaBlendValue(int value);

    // --- Life of the window ---
    void FormCreate();
    void FormShow();
    QString OSVersion() const;
    void FadeInTimerTimer();
    void FadeOutTimerTimer();
    void FormMovingTimerTimer();
    void FormDblClick() {}
    void FormMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void FormMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                     int Y);
    void MessageLabelMouseDown(const MouseEvent& e);
    void MessageLabelMouseUp(const MouseEvent& e);
    void HelpLabelMouseDown(const MouseEvent& e);
    void HelpLabelMouseUp(const MouseEvent& e);
    void Label2MouseDown(const MouseEvent& e);
    void Label2MouseUp(const MouseEvent& e);
    void MessageLabelClick() {}
    void CloseImageClick();
    void ButtonQuitClick();
    void BGImageDblClick();
    void Button1Click();
    void ShowLogin(bool Visible);
    void imgQuitterButtonMouseDown(const MouseEvent& e);
    void imgQuitterButtonMouseUp(const MouseEvent& e);
    // Whether the customer is leaving: the window fades out or has closed.
    bool leaving() const { return FadeOutTimer->isActive() || closed_; }
    // A later start of the program asks this window to come to the front (and to the
    // keyboard); false while the window is going away.
    bool bringWindowToFront(const ActivationRequest& request);

    // Whether a control is set visible, whatever the window's own state.
    static bool visible(const QWidget* control) { return !control->isHidden(); }
    // The settings file, for the transport and the tests.
    QString settingsFile() const { return IniPropStorage1.IniFileName; }
    // The settings folder in use, as the file system names it (ConfigDir shows it as text);
    // empty when there is none the program may use.
    const std::string& configDirPath() const { return configDirPath_; }

    // --- Screens ---
    void StartDelayedTimerTimer();
    void LoadingAnimTimerTimer();
    void ThreadTimeOutTimer();
    void ThreadTimeOutStartTimer();
    void LoginECButtonClick();
    void Edit1Change();
    void Edit1KeyPress(char16_t& Key);
    void Edit2KeyPress(char16_t& Key);
    void ChangeUserClick();
    void MDPOubliClick();
    void ForgetPasswordButtonClick();
    void ReturnLoginButtonClick();
    void RetryButtonClick();
    void YESButtonClick();
    void NOButtonClick();
    void CallEligibilite();
    void CallDring();
    void Button2Click();
    void Button3Click();
    void GetSALTButtonClick();
    void UpdateCheckButtonClick();
    void OnCompetenceClick(QObject* Sender);
    void OnCompetenceEnter(QObject* Sender);
    void OnCompetenceLeave(QObject* Sender);
    void animateIcons();
    void BuildCompetenceMenu();
    void UpdateCheck(std::function<void()> then = {});
    // Whether the version check is waiting for its answer: the customer's input waits too.
    bool updateCheckRunning() const;
    int MyMessageDialog(const QString& Msg, QMessageBox::Icon DlgType,
                        const QList<QMessageBox::StandardButton>& Buttons,
                        const QStringList& Captions);

    // A new customer session: everything of the customer who was at the window goes, and
    // workers started for them change nothing any more. Log-out and each login start one.
    void startSession();

    // --- The worker's steps on the main thread ---
    QObject* hostObject() override { return this; }
    std::uint64_t currentSession() const override { return session; }
    void hideLoaderOf(std::uint64_t ended) override;
    void ShowLoader() override;
    void HideLoader() override;
    void ShowActionText(kestal::Action step) override;
    void ShowMessageText(const std::string& messageText) override;
    void ShowRetryButton(kestal::Action retryAction) override;
    void ShowQuitButton() override;
    void BuildCompetenceMenu(const std::vector<kestal::TopicEntry>& topics) override;
    void acceptLogin(const kestal::LoginIdentity& identity) override;
    void markEmailRejected() override;
    void setMessageBlack() override;
    void showReturnLoginButton() override;
    void appendVersionDot() override;
    void mirrorState(const kestal::StateChange& change) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createLayout();
    void createScreenControls();
    void createImageButtons();
    void createNativeControls();
    void createComponents();
    void nameControls();
    void bindEvents();
    void setKeyboardOrder();
    std::vector<QWidget*> keyboardOrder() const;
    std::vector<QWidget*> focusLandings() const;
    TLabel* newLabel(const QRect& geometry, const QString& caption, const QFont& font,
                     const QColor& color, bool fixedSize);
    TImage* newImage(const QRect& geometry);
    TImage* newImageButton(const QPoint& place, const QString& picture, const QString& caption);
    QPushButton* newButton(const QRect& geometry, const QString& caption);
    void centerOnPointerScreen();
    void startCallThread(kestal::Action operation);
    kestal::CallContext makeCallContext(kestal::Action operation) const;
    void showErrorBox(const QString& text);
    void showForgetPasswordControls();
    std::vector<kestal::MenuPlace> menuPlaces() const;
    void showCompetenceRows(const std::vector<std::int32_t>& rows);
    void showCompetenceRow(int index, int row);
    void hideCompetence(const TCompetenceItem& item);
    void arrangeCompetenceRows();
    void releaseCompetenceControls();
    void bringToFront(QWidget* control);
    void afterFirstFrame();
    void endUpdateCheck(const std::string& answer);
    void offerUpdate(const std::string& answer);
    void activateWithToken(const std::string& token);

    int alphaBlendValue_ = 0;
    bool firstFramePainted_ = false;
    bool centred_ = false;
    bool closed_ = false;
    ScreenFocus* screenFocus_ = nullptr;
    std::uint64_t loaderShownFor_ = 0; // the session whose worker showed the loader last
    // The session in force, shared with the workers, which read it on their own threads.
    std::shared_ptr<kestal::SessionClock> sessions_ = std::make_shared<kestal::SessionClock>();
    std::string configDirPath_;
    std::unique_ptr<UserInputHold> updateCheckHold_; // while the version check waits
    Qt::MouseButton dragButton_ = Qt::NoButton;      // the button that started the drag
    bool dragOutlivedInput_ = false; // the drag saw the customer's input held: a release lost
    std::vector<std::function<void()>> afterUpdateCheck_;
    // A Wayland activation waiting for the environment to be free, with its token.
    std::optional<std::string> pendingActivationToken_;
};

// The window, set before its creation handler runs and cleared when it goes. Nothing of
// ours reads it: the handlers are the window's own members, and a worker reaches the window
// only through kestal::CallThreadHost, handed to it at its creation.
extern TForm1* Form1;
