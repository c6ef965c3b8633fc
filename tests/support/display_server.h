#pragma once

// A display server for one test (tests/desktop): Weston's headless back-end or Xvfb, started
// in the user's runtime folder, ended with the test.
#include "support/program_user.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace kestal::test {

enum class WindowSystem { Wayland, X11 };

// A display server for one test: started in the user's runtime folder, ended with it.
class DisplayServer {
public:
    DisplayServer(WindowSystem system, const ProgramUser& user) : system_(system) {
        if (system == WindowSystem::Wayland) {
            // The kiosk shell gives windows the xdg-shell that Qt needs and starts no helper
            // program of its own, unlike the desktop shell.
            executable_ = QStandardPaths::findExecutable("weston");
            socket_ = "wayland-kestal-test";
            arguments_ = {"--backend=headless-backend.so",
                          "--shell=kiosk-shell.so",
                          "--socket=" + socket_,
                          "--no-config",
                          "--idle-time=0",
                          "--width=1024",
                          "--height=768",
                          "--log=" + user.runtimeFolder() + "/weston.log"};
        } else {
            // Xvfb picks a free display itself and writes its number on the standard output.
            executable_ = QStandardPaths::findExecutable("Xvfb");
            arguments_ = {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        }
        QProcessEnvironment environment = user.environment();
        environment.remove("QT_QPA_PLATFORM");
        server_.setProcessEnvironment(environment);
        runtimeFolder_ = user.runtimeFolder();
    }
    ~DisplayServer() { ProgramUser::stop(server_); }
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    bool installed() const { return !executable_.isEmpty(); }
    QString executable() const { return executable_; }

    bool start() {
        server_.start(executable_, arguments_);
        if (!server_.waitForStarted())
            return false;
        return QTest::qWaitFor(
                   [this] {
                       if (server_.state() != QProcess::Running)
                           return true;
                       if (system_ == WindowSystem::Wayland)
                           return QFileInfo::exists(runtimeFolder_ + "/" + socket_);
                       display_ += server_.readAllStandardOutput();
                       return display_.endsWith('\n');
                   },
                   ProgramUser::StartTimeMs) &&
               server_.state() == QProcess::Running;
    }

    // What a program needs in its environment to show its window here.
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment environment;
        if (system_ == WindowSystem::Wayland) {
            environment.insert("QT_QPA_PLATFORM", "wayland");
            environment.insert("WAYLAND_DISPLAY", socket_);
        } else {
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.insert("DISPLAY", ":" + QString::fromLatin1(display_.trimmed()));
        }
        // In the sanitizer tree: the libraries under the platform plugins (libwayland-client,
        // libdbus) leave memory at exit, some of it allocated by plugins already unloaded,
        // which no suppression can name. The leaks of the program's own code are checked by
        // the tests offscreen.
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            environment.insert("ASAN_OPTIONS",
                               qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
        return environment;
    }

    QString errors() { return QString::fromUtf8(server_.readAllStandardError()); }

private:
    WindowSystem system_;
    QString executable_;
    QStringList arguments_;
    QString socket_;
    QString runtimeFolder_;
    QByteArray display_;
    QProcess server_;
};

} // namespace kestal::test
