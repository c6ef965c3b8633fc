#include "desktop/activation_request.h"
#include "desktop/first_paint_exit.h"
#include "desktop/single_instance.h"
#include "service/settings/endpoints.h"
#include "service/system/process_privacy.h"
#include "service/system/process_setup.h"
#include "service/transport/network_loader.h"
#include "service/worker/calls_running.h"
#include "window/form1.h"
#include "window/version_info.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const EnvironmentHelp =
    "Environment:\n"
    "  KESTAL_ACCOUNT_URL   replaces the URL of the account service\n"
    "  KESTAL_CALLBACK_URL  replaces the URL of the call-back service\n"
    "  KESTAL_VERSION_URL   replaces the URL of the version service\n"
    "  KESTAL_CA_FILE       PEM bundle used to verify HTTPS instead of the system's\n"
    "  KESTAL_KEY_SUFFIX    replaces the key suffix of the request password\n"
    "  KESTAL_DOWNLOAD_HOSTS  replaces the hosts an update may lead to (host names separated\n"
    "                       by commas, *.example.fr for the subdomains of example.fr)\n"
    "  QT_LOGGING_RULES     \"kestal.*=true\" writes the log on standard error, as --verbose\n"
    "  KESTAL_EXIT_AFTER_FIRST_PAINT  print the monotonic clock (ns) once the window is first\n"
    "                       painted, then quit (start-up measurements)\n"
    "  XDG_CONFIG_HOME, HOME  locate the settings folder\n"
    "  XDG_RUNTIME_DIR      holds the lock and socket that keep to one window per user\n";

void parseCommandLine(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Client of the Orvane call-back service.\n\n") +
                                     QString::fromLatin1(EnvironmentHelp));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Write the log on standard error: every exchange with the services and "
                       "why it failed, answers that could not be read, settings that could not "
                       "be written (never a password, a token or the customer's data)."));
    parser.addOption(verbose);
    parser.process(app);
    if (parser.isSet(verbose))
        QLoggingCategory::setFilterRules(QStringLiteral("kestal.*=true"));
}

// --help and --version answer without a window system, so they work without a display.
bool asksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version" || arg == "-?")
            return true;
    }
    return false;
}

// Whether this start opens the window: false once a running copy has brought its own to
// the front (or has not answered, which is said on the standard error), with the status to
// leave with in code.
bool opensTheWindow(SingleInstance& instance, int& code) {
    switch (instance.start(activationRequestFromEnvironment())) {
    case SingleInstance::Start::First:
        return true;
    case SingleInstance::Start::HandedOver:
        code = 0;
        return false;
    case SingleInstance::Start::NoAnswer:
        // NOLINTNEXTLINE(cert-err33-c): a message that stderr cannot take has nowhere else to go
        std::fprintf(stderr,
                     "kestal: the program runs already but its window does not answer (%s).\n",
                     instance.socketPath().c_str());
        code = 1;
        return false;
    case SingleInstance::Start::Unguarded:
        // NOLINTNEXTLINE(cert-err33-c): a message that stderr cannot take has nowhere else to go
        std::fprintf(stderr, "kestal: no folder of this user alone for the lock that keeps a "
                             "second window from opening (XDG_RUNTIME_DIR, settings folder).\n");
        return true;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything secret is in memory: the password, the request that carries it and the
    // TLS secrets are in no core dump and in reach of no other process.
    if (!kestal::sys::keepMemoryPrivate())
        // NOLINTNEXTLINE(cert-err33-c): a message that stderr cannot take has nowhere else to go
        std::fputs("kestal: its memory could not be kept from core dumps and other programs.\n",
                   stderr);
    kestal::sys::restrictLibrarySearch();
    kestal::sys::useParentConsole();
    kestal::sys::declareApplicationId(L"fr.orvane.Kestal");
    QApplication::setApplicationName(QStringLiteral("Application Kestal Orvane"));
    QApplication::setApplicationVersion(fileVersionText());
    // Ties the window to its menu entry, so task bars show the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.orvane.Kestal"));
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        parseCommandLine(textOnly);
        return 0;
    }
    if (const auto url = kestal::insecureAccountServiceURL()) {
        // NOLINTNEXTLINE(cert-err33-c): a message that stderr cannot take has nowhere else to go
        std::fprintf(stderr,
                     "kestal: the account service receives the customer's password and is "
                     "reached only over https, but its URL is \"%s\" (see KESTAL_ACCOUNT_URL).\n",
                     url->c_str());
        return 2;
    }
    // Decided before the application object exists: a second start needs no display, and
    // reads its activation token before Qt's X11 plugin takes it out of the environment.
    SingleInstance instance(SingleInstance::defaultFolder());
    if (int code = 0; !opensTheWindow(instance, code))
        return code;
    // Sets the C library's locale from the environment (setlocale(LC_ALL, "")): the system's
    // error texts in the log follow the user's language. Names, hosts, ports and letter
    // case are read by ASCII rules, the same in every locale.
    QApplication app(argc, argv);
    parseCommandLine(app);
    FirstPaintExit::installIfAsked();
    auto* form = new TForm1();
    form->show();
    instance.listen(
        [form](const ActivationRequest& request) { return form->bringWindowToFront(request); });
    const int code = QApplication::exec();
    instance.stopListening();
    // A worker or a version check still waiting for its server, or the network module still
    // loading from a slow disk, must not be waited for (Qt's pool would be, as the application
    // object goes, and the lock with it), nor outlive the window it reports to: leave at once.
    if (callsRunning() || kestal::networkModuleLoading()) {
        // NOLINTNEXTLINE(cert-err33-c): on the way out, a failed flush has no one left to tell
        std::fflush(nullptr);
        std::_Exit(code);
    }
    delete form;
    return code;
}
