// The network module's code linked into the program (KESTAL_NETWORK_MODULE=OFF): nothing to
// find and nothing to check, the build put it there.
#include "service/transport/network_loader.h"
#include "service/transport/network_module_open.h"

extern "C" const kestal::network::Functions* kestal_network_functions();

namespace kestal {

const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure) {
    failure = path + " is not loaded: this build links the network code into the program";
    return nullptr;
}

const network::Functions* openNetworkModule(std::string&) {
    return kestal_network_functions();
}

} // namespace kestal
