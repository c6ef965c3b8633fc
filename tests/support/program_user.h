#pragma once

#include "desktop/single_instance.h"
#include "support/remembered_customer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A user of its own for starting the real program (KESTAL_EXE): a runtime folder (mode 0700,
// as QTemporaryDir makes it) and a settings folder, so that neither the user running the
// tests nor another test meanwhile shares its window, lock or settings. Offscreen unless
// told otherwise; no activation token, no display and no start-up measurement inherited.
class ProgramUser {
public:
    static constexpr int StartTimeMs = 60000;

    bool isValid() const { return runtime_.isValid() && config_.isValid(); }
    QString runtimeFolder() const { return runtime_.path(); }
    QString socketPath() const { return runtime_.filePath(SingleInstance::SocketName); }
    // Where the socket goes when the runtime folder cannot have it.
    QString settingsSocketPath() const {
        return config_.filePath("Application Kestal Orvane/") + SingleInstance::SocketName;
    }
    QString lockPath() const { return socketPath() + ".lock"; }
    // The settings file of a customer who logged in before (RememberedCustomerConfig).
    bool rememberCustomer() const {
        const QString folder = QFileInfo(settingsSocketPath()).path();
        QFile config(folder + QStringLiteral("/config"));
        return QDir().mkpath(folder) && config.open(QIODevice::WriteOnly) &&
               config.write(RememberedCustomerConfig) ==
                   qint64(sizeof RememberedCustomerConfig - 1);
    }
    QStringList runtimeEntries() const {
        return QDir(runtime_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QProcessEnvironment environment(const QProcessEnvironment& extra = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"KESTAL_EXIT_AFTER_FIRST_PAINT", "XDG_ACTIVATION_TOKEN",
                                 "DESKTOP_STARTUP_ID", "WAYLAND_DISPLAY", "DISPLAY"})
            environment.remove(name);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.insert("XDG_CONFIG_HOME", config_.path());
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        return environment;
    }

    void start(QProcess& program, const QProcessEnvironment& extra = {},
               const QStringList& arguments = {}) const {
        program.setProcessEnvironment(environment(extra));
        program.start(KESTAL_EXE, arguments);
    }

    // The window is up and listening for later starts: a connection is accepted (and
    // dropped at once, which the program ignores).
    bool waitUntilListening() const { return waitUntilListening(socketPath()); }
    static bool waitUntilListening(const QString& socketPath) {
        return QTest::qWaitFor(
            [&socketPath] {
                return kestal::sys::LocalChannel::connectTo(
                           QFile::encodeName(socketPath).toStdString())
                    .isValid();
            },
            StartTimeMs);
    }

    static void stop(QProcess& program) {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }

private:
    QTemporaryDir runtime_;
    QTemporaryDir config_;
};
