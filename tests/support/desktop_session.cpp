#include "support/desktop_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kestal::test {
namespace {

constexpr int FirstDisplay = 50;
constexpr int DisplaysTried = 100;
constexpr int ServerStartMs = 20000;
constexpr int WindowManagerStartMs = 30000;
constexpr int StopMs = 5000;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

bool displayTaken(int number) {
    return QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

// The server answering on the display is the one started here: the lock file holds its
// process id (another test's server may have taken the number a moment before).
bool serverOwnsDisplay(int number, qint64 pid) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == pid;
}

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Each program of the desktop ends with the test, also when the test is killed (a time-out
// of ctest) or crashes before its destructors run; asked to end, so that the X server
// removes its lock file and socket.
void endsWithTheTest() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The window manager, and the bus with whatever it starts (the settings daemon), each in a
// process group of their own, so that they end with all they started.
void ownSession() {
    ::setsid();
    endsWithTheTest();
}

} // namespace

QString windowManagerName(WindowManager manager) {
    switch (manager) {
    case WindowManager::Xfwm4:
        return QStringLiteral("xfwm4");
    case WindowManager::MutterX11:
        return QStringLiteral("mutter");
    case WindowManager::Openbox:
        return QStringLiteral("openbox");
    }
    return {};
}

DesktopSession::DesktopSession(WindowManager manager) : manager_(manager) {}

DesktopSession::~DesktopSession() {
    stopGroup(windowManager_);
    stopGroup(bus_);
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(StopMs)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

bool DesktopSession::start(QString& why) {
    if (!folder_.isValid()) {
        why = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char* sub : {"config", "runtime", "cache", "data"})
        QDir(folder_.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(folder_.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return startServer(why) && startBus(why) && startWindowManager(why);
}

bool DesktopSession::startServer(QString& why) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        why = QStringLiteral("Xvfb is not installed (scripts/deps installs it)");
        return false;
    }
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setChildProcessModifier(endsWithTheTest);
    server_.setStandardOutputFile(folder_.filePath("xvfb.log"));
    // Two tests may pick the same free number at once: the second server finds the first's
    // lock and leaves, and the next number is tried.
    for (int number = FirstDisplay; number < FirstDisplay + DisplaysTried; ++number) {
        if (displayTaken(number))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        // Without -noreset the server resets each time its last client leaves, as every
        // check below does; mutter once found no display while they came and went.
        server_.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted())
            continue;
        const QByteArray name = display.toLocal8Bit();
        bool up = false;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (server_.state() != QProcess::Running)
                    return true;
                xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
                up = !xcb_connection_has_error(c);
                xcb_disconnect(c);
                return up;
            },
            ServerStartMs);
        if (ended && up && server_.state() == QProcess::Running &&
            serverOwnsDisplay(number, server_.processId())) {
            display_ = display;
            return true;
        }
        server_.kill();
        server_.waitForFinished();
    }
    why = QStringLiteral("no X server could be started (see %1)").arg(folder_.filePath("xvfb.log"));
    return false;
}

// The desktop's own environment: its display and bus, folders in the session's folder, and
// nothing of the desktop the tests may run in.
QProcessEnvironment DesktopSession::sessionEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_STARTUP_ID",
          "XDG_ACTIVATION_TOKEN", "SESSION_MANAGER", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    if (!busAddress_.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    environment.insert(QStringLiteral("HOME"), folder_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath("runtime"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath("cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath("data"));
    return environment;
}

// One session bus for the desktop, as a login session has: the window managers that want one
// (xfwm4 reads its settings from xfconfd over it) and the programs on the desktop share it,
// and no program starts a bus of its own for the display.
bool DesktopSession::startBus(QString& why) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        why = QStringLiteral("dbus-daemon is not installed (scripts/deps installs it)");
        return false;
    }
    bus_.setProcessEnvironment(sessionEnvironment());
    bus_.setStandardErrorFile(folder_.filePath("bus.log"));
    bus_.setChildProcessModifier(ownSession);
    bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    QByteArray address;
    const bool printed = QTest::qWaitFor(
        [&] {
            address += bus_.readAllStandardOutput();
            return address.endsWith('\n') || bus_.state() == QProcess::NotRunning;
        },
        WindowManagerStartMs);
    if (!printed || bus_.state() != QProcess::Running) {
        why = QStringLiteral("the session bus did not start (see %1)")
                  .arg(folder_.filePath("bus.log"));
        return false;
    }
    busAddress_ = QString::fromLocal8Bit(address.trimmed());
    return true;
}

bool DesktopSession::startWindowManager(QString& why) {
    QString program;
    QStringList arguments;
    bool compositing = true;
    switch (manager_) {
    case WindowManager::Xfwm4:
        program = QStringLiteral("xfwm4");
        // Its settings come from xfconfd over the session bus.
        arguments = {QStringLiteral("--compositor=on")};
        break;
    case WindowManager::MutterX11:
        program = QStringLiteral("mutter");
        arguments = {QStringLiteral("--x11"), QStringLiteral("--replace"),
                     QStringLiteral("--sm-disable")};
        break;
    case WindowManager::Openbox:
        program = QStringLiteral("openbox");
        arguments = {QStringLiteral("--sm-disable")};
        compositing = false;
        break;
    }
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        why = program + QStringLiteral(" is not installed (scripts/deps installs it)");
        return false;
    }
    QProcessEnvironment environment = sessionEnvironment();
    // No settings daemon, no accessibility bus: mutter keeps its settings in memory, GTK
    // starts no bridge.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    windowManager_.setStandardOutputFile(folder_.filePath("window-manager.log"));
    windowManager_.setChildProcessModifier(ownSession);
    windowManager_.start(executable, arguments);
    if (!windowManager_.waitForStarted()) {
        why = program + QStringLiteral(" did not start");
        return false;
    }
    const bool ready = QTest::qWaitFor(
        [&] { return windowManager_.state() != QProcess::Running || windowManagerReady(); },
        WindowManagerStartMs);
    if (!ready || windowManager_.state() != QProcess::Running) {
        why = program + QStringLiteral(" did not take the screen (X server ") +
              (server_.state() == QProcess::Running ? QStringLiteral("running")
                                                    : QStringLiteral("gone")) +
              QStringLiteral("): ") + windowManagerLog();
        return false;
    }
    if (compositing) {
        // The compositor comes up after the window manager's check window.
        const QByteArray name = display_.toLocal8Bit();
        const bool composited = QTest::qWaitFor(
            [&] {
                xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
                bool owned_ = false;
                if (!xcb_connection_has_error(c)) {
                    const xcb_atom_t selection = atomOf(c, "_NET_WM_CM_S0");
                    auto owner = owned(xcb_get_selection_owner_reply(
                        c, xcb_get_selection_owner(c, selection), nullptr));
                    owned_ = selection != XCB_NONE && owner && owner->owner != XCB_NONE;
                }
                xcb_disconnect(c);
                return owned_;
            },
            WindowManagerStartMs);
        if (!composited) {
            why = program + QStringLiteral(" started no compositor: ") + windowManagerLog();
            return false;
        }
    }
    return true;
}

// The check window named on the root window names itself (so a stale property of a window
// manager gone is not taken for one).
bool DesktopSession::windowManagerReady() const {
    const QByteArray name = display_.toLocal8Bit();
    xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
    bool ready = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_atom_t check = atomOf(c, "_NET_SUPPORTING_WM_CHECK");
        if (check != XCB_NONE) {
            const xcb_window_t window = windowProperty(c, root, check);
            ready = window != XCB_NONE && windowProperty(c, window, check) == window;
        }
    }
    xcb_disconnect(c);
    return ready;
}

// A process started in a session of its own, with whatever it started there.
void DesktopSession::stopGroup(QProcess& leader) {
    if (leader.state() == QProcess::NotRunning)
        return;
    const auto group = pid_t(leader.processId());
    ::kill(-group, SIGTERM);
    if (!leader.waitForFinished(StopMs)) {
        ::kill(-group, SIGKILL);
        leader.waitForFinished();
    }
    // What the bus started (xfconfd, say) may outlive it by a moment.
    ::kill(-group, SIGKILL);
}

QString DesktopSession::windowManagerLog() const {
    QFile log(folder_.filePath("window-manager.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll().right(2000));
}

QProcessEnvironment DesktopSession::clientEnvironment() const {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    // In the sanitizer tree: the libraries under the platform plugin leave memory at exit
    // that no suppression can name; the program's own leaks are checked offscreen.
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") +
                                                               QStringLiteral(":detect_leaks=0"));
    return environment;
}

} // namespace kestal::test
