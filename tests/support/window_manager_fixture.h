#pragma once

// What the tests under real window managers share: the rows of the window managers, the
// real program started on the desktop, a click as the customer makes it (xdotool), and the
// pictures left in the build tree's screenshots folder for a person to look at.
#include "support/desktop_session.h"
#include "support/program_user.h"
#include "support/x11_spy.h"

#include <QDir>
#include <QMetaType>
#include <QStandardPaths>
#include <QTest>
#include <initializer_list>

Q_DECLARE_METATYPE(kestal::test::WindowManager)

namespace kestal::test {

inline void windowManagerRows(std::initializer_list<WindowManager> managers) {
    QTest::addColumn<WindowManager>("manager");
    for (WindowManager manager : managers)
        QTest::newRow(qPrintable(windowManagerName(manager))) << manager;
}

// A program of the test ended with the scope, whichever way the test leaves it.
struct StoppedAtEnd {
    QProcess& process;
    ~StoppedAtEnd() { ProgramUser::stop(process); }
};

// The program's window on the desktop once the window manager has taken it in.
inline xcb_window_t waitForClientWindow(const X11Spy& spy, const QProcess& program) {
    xcb_window_t window = XCB_NONE;
    const bool ended = QTest::qWaitFor(
        [&] {
            window = spy.clientWindowOf(program.processId());
            return window != XCB_NONE || program.state() == QProcess::NotRunning;
        },
        ProgramUser::StartTimeMs);
    return ended ? window : XCB_NONE;
}

// A press and release of the left button at a place of the screen, through the server's
// test extension, as a pointer would.
inline bool clickAt(const DesktopSession& session, QPoint place) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    QProcess click;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.display());
    click.setProcessEnvironment(environment);
    click.start(xdotool,
                {QStringLiteral("mousemove"), QString::number(place.x()),
                 QString::number(place.y()), QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished(10000) && click.exitStatus() == QProcess::NormalExit &&
           click.exitCode() == 0;
}

// Left in the build tree, where a failure can be looked at.
inline QString savePicture(const QImage& picture, const QString& name) {
    const QString folder = QStringLiteral(KESTAL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + '/' + name + QStringLiteral(".png");
    picture.save(path);
    return path;
}

} // namespace kestal::test
