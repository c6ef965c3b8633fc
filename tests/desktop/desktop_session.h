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

// An X server (Xvfb, on the first free display from :50 on) with a real window manager on
// it, both started by the test and ended with the object. The window manager runs in a
// session of its own with its own D-Bus session bus where it wants one, its settings, runtime
// and cache folders in a temporary folder, so that nothing of the user's desktop and no other
// test is touched; it counts as started once it has taken the screen: the root window names
// its check window (_NET_SUPPORTING_WM_CHECK), and a compositing one owns _NET_WM_CM_S0.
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
    bool startWindowManager(QString& why);
    bool windowManagerReady() const;
    void stopWindowManager();

    WindowManager manager_;
    QTemporaryDir folder_;
    QString display_;
    QProcess server_;
    QProcess windowManager_;
};

} // namespace kestal::test
