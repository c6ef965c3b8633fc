#include "demo-service/demo_accounts.h"
#include "demo-service/demo_server.h"
#include "demo-service/endpoints_file.h"
#include "demo-service/options.h"
#include "demo-service/stop_request.h"

#include <QCoreApplication>
#include <exception>
#include <iostream>

namespace {

using namespace kestal::demo;

void printStart(const DemoServer& server) {
    const Endpoints& e = server.endpoints();
    std::cout << "Account service:   " << e.accountUrl << "\n"
              << "Call-back service: " << e.callbackUrl << "\n"
              << "Version service:   " << e.versionUrl << "\n"
              << "CA file:           " << e.caFile << "\n"
              << "Key suffix:        " << e.keySuffix << "\n"
              << "Download hosts:    " << e.downloadHosts << "\n"
              << "Endpoints:         " << server.endpointsFile() << "\n\n"
              << accountsTable() << "\nServing; Ctrl+C stops.\n"
              << std::flush;
}

int run(const DemoOptions& options) {
    prepareForStopRequest();
    DemoServer server(options, std::cout);
    printStart(server);
    const std::string stoppedBy = waitForStopRequest();
    std::cout << "Stopping (" << stoppedBy << ").\n";
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const DemoOptions options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.showHelp) {
            std::cout << usageText(argv[0]);
            return 0;
        }
        // The request password is checked with the client's own code, whose network module
        // is found beside the program through its application object.
        const QCoreApplication application(argc, argv);
        return run(options);
    } catch (const OptionsError& e) {
        std::cerr << e.what() << "\n" << usageText(argv[0]);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kestal_demo_service: " << e.what() << "\n";
        return 1;
    }
}
