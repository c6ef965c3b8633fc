#include "demo-service/version_service.h"

#include "demo-service/service_host.h"

namespace kestal::demo {
namespace {

std::string versionAnswer(const std::string& version) {
    const std::string base = std::string("https://") + DownloadHost + "/kestal/" + version;
    return "LastVersion:" + version + "\r\n" + "URLMacOSX:" + base + "/KestalOrvane.dmg\r\n" +
           "URLWindows:" + base + "/kestal-" + version + "-setup.exe\r\n" + "URLLinux:" + base +
           "/kestal_" + version + "_amd64.deb\r\n";
}

} // namespace

void VersionService::registerOn(httplib::Server& server) {
    // The handler keeps `this`, so the service must outlive the server's use of the route.
    server.Get(VersionPath, [this](const httplib::Request&, httplib::Response& res) {
        const std::string version = announceUpdate_ ? "1.2" : "1.1";
        res.set_content(versionAnswer(version), "text/plain; charset=utf-8");
        setOutcome(res, "-> LastVersion " + version);
    });
}

} // namespace kestal::demo
