// Saves a picture of every screen of the window, driven against the local stand-in
// services on the offscreen platform: kestal_screenshots <output folder>
#include "screenshots/screen_tour.h"
#include "screenshots/window_driver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>

namespace {

// Where the client keeps its settings folder: the folder XDG_CONFIG_HOME names on Unix, the
// one LOCALAPPDATA names on Windows, set there in the wide environment, which holds any name.
void setSettingsBase(const QString& folder) {
#ifdef Q_OS_WIN
    _wputenv_s(L"LOCALAPPDATA", folder.toStdWString().c_str());
#else
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
#endif
}

QString outputFolder(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Saves a PNG of every screen of the client, driven against the local "
                       "stand-in services."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where to write"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    return parser.positionalArguments().constFirst();
}

} // namespace

int main(int argc, char* argv[]) {
    // Pictures come out the same with or without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("Application Kestal Orvane"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString folder = outputFolder(app);
    // The remembered customer and the icon cache of the tour stay out of the user's own
    // settings.
    QTemporaryDir config;
    if (!config.isValid() || !QDir().mkpath(folder)) {
        std::cerr << "kestal_screenshots: cannot prepare the folders\n";
        return 1;
    }
    setSettingsBase(config.path());
    try {
        kestal::screenshots::takeTour(QDir(folder).absolutePath());
    } catch (const std::exception& e) {
        std::cerr << "kestal_screenshots: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
