#include "demo-service/demo_server.h"

#include "demo-service/tls_files.h"
#include "demo-service/version_service.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <stdexcept>

namespace kestal::demo {
namespace {

std::string prepareStateDir(const std::string& requested) {
    if (!requested.empty()) {
        std::filesystem::create_directories(requested);
        return std::filesystem::absolute(requested).string();
    }
    // The user's alone (mode 0700 on Unix); it stays when the stand-in ends.
    QTemporaryDir folder(QDir::tempPath() + "/kestal-demo-XXXXXX");
    if (!folder.isValid())
        throw std::runtime_error("cannot make a temporary folder for the demo's state");
    folder.setAutoRemove(false);
    return folder.path().toStdString();
}

} // namespace

DemoServer::DemoServer(const DemoOptions& options, std::ostream& log, HostLimits limits)
    : log_(log), stateDir_(prepareStateDir(options.stateDir)), callbackService_(options.keySuffix),
      versionService_(options.announceUpdate),
      iconFiles_(options.iconDir.empty() ? defaultIconFolder() : options.iconDir) {
    endpoints_.caFile = stateDir_ + "/ca.pem";
    endpoints_.keySuffix = options.keySuffix;
    endpoints_.downloadHosts = DownloadHost;
    startAccountHost(options.accountPort, limits);
    startCallbackHost(options.callbackPort, limits);
    writeEndpointsFile(endpointsFile(), endpoints_);
}

DemoServer::~DemoServer() {
    stop();
}

// Runs twice when the owner calls it before the destructor does, as main does, so
// ServiceHost::stop has to accept a second call.
void DemoServer::stop() {
    if (accountHost_)
        accountHost_->stop();
    if (callbackHost_)
        callbackHost_->stop();
}

void DemoServer::startAccountHost(int port, HostLimits limits) {
    const TlsFiles tls = makeTlsFiles(stateDir_);
    auto server = std::make_unique<httplib::SSLServer>(tls.certFile.c_str(), tls.keyFile.c_str());
    // The SSLServer constructor does not throw on an unusable certificate or key; is_valid() is
    // where that shows.
    if (!server->is_valid())
        throw std::runtime_error("the TLS server cannot use " + tls.certFile);
    accountHost_ = std::make_unique<ServiceHost>(std::move(server), log_, limits);
    accountService_.registerOn(accountHost_->server());
    const int bound = accountHost_->start(port);
    endpoints_.accountUrl = "https://127.0.0.1:" + std::to_string(bound) + AccountPath;
}

void DemoServer::startCallbackHost(int port, HostLimits limits) {
    callbackHost_ =
        std::make_unique<ServiceHost>(std::make_unique<httplib::Server>(), log_, limits);
    // All routes are registered before start(), so no request can arrive while the handler table
    // is still changing.
    callbackService_.registerOn(callbackHost_->server());
    versionService_.registerOn(callbackHost_->server());
    iconFiles_.registerOn(callbackHost_->server());
    const std::string base = "http://127.0.0.1:" + std::to_string(callbackHost_->start(port));
    endpoints_.callbackUrl = base + CallbackPath;
    endpoints_.versionUrl = base + VersionPath;
}

} // namespace kestal::demo
