#pragma once

#include "demo-service/account_service.h"
#include "demo-service/callback_service.h"
#include "demo-service/endpoints_file.h"
#include "demo-service/icon_files.h"
#include "demo-service/options.h"
#include "demo-service/request_log.h"
#include "demo-service/service_host.h"
#include "demo-service/version_service.h"

#include <memory>
#include <ostream>
#include <string>

namespace kestal::demo {

// The three services on 127.0.0.1: the account service over HTTPS on one port, the
// call-back and version services and the icons over HTTP on another. Serving starts in
// the constructor, after which <state dir>/endpoints.env is written; the destructor stops.
class DemoServer {
public:
    DemoServer(const DemoOptions& options, std::ostream& log, HostLimits limits = {});
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    const Endpoints& endpoints() const { return endpoints_; }
    const std::string& stateDir() const { return stateDir_; }
    std::string endpointsFile() const { return stateDir_ + "/endpoints.env"; }

    void stop();

private:
    void startAccountHost(int port, HostLimits limits);
    void startCallbackHost(int port, HostLimits limits);

    RequestLog log_;
    std::string stateDir_;
    AccountService accountService_;
    CallbackService callbackService_;
    VersionService versionService_;
    IconFiles iconFiles_;
    Endpoints endpoints_;
    // Declared last: the hosts stop, and their handlers end, before the services go.
    std::unique_ptr<ServiceHost> accountHost_;
    std::unique_ptr<ServiceHost> callbackHost_;
};

} // namespace kestal::demo
