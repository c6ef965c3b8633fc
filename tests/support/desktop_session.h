#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace kestal::test {

// The window managers the desktop tests run the window under, as Debian packages them.
enum class WindowManager {
    Xfwm4,     // Xfce's, with its compositor on
    MutterX11, // GNOME's, as the window and compositing manager of an X server
    Openbox,   // no compositor
};

QString windowManagerName(WindowManager manager);

// An X server (Xvfb, on the first free display from :50 on) with a session bus and a real
// window manager, all started by the test and ended with the object. Their settings, runtime
// and cache folders lie in a temporary folder, so that nothing of the user's desktop and no
// other test is touched; the programs on the desktop share its bus. The window manager counts
// as started once it has taken the screen: the root window names its check window
// (_NET_SUPPORTING_WM_CHECK), and a compositing one owns _NET_WM_CM_S0.
class DesktopSession {
public:
    explicit DesktopSession(WindowManager manager);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // False, with the reason in `why`, when a program is missing or did not come up.
    bool start(QString& why);
    QString display() const { return display_; }
    // What a program needs in its environment to show its window on this desktop.
    QProcessEnvironment clientEnvironment() const;
    // Where the session's logs and settings lie.
    QString folder() const { return folder_.path(); }
    QString windowManagerLog() const;

private:
    bool startServer(QString& why);
    bool startBus(QString& why);
    bool startWindowManager(QString& why);
    bool windowManagerReady() const;
    QProcessEnvironment sessionEnvironment() const;
    static void stopGroup(QProcess& leader);

    WindowManager manager_;
    QTemporaryDir folder_;
    QString display_;
    QString busAddress_;
    QProcess server_;
    QProcess bus_;
    QProcess windowManager_;
};

} // namespace kestal::test
