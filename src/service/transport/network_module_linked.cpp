// The network code linked into the program (KESTAL_NETWORK_MODULE=OFF): nothing to find and
// nothing to check, the build put it there.
#include "service/transport/network_loader.h"
#include "service/transport/network_module_open.h"

namespace kestal {

const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure) {
    failure = path + " is not loaded: this build links the network code into the program";
    return nullptr;
}

const network::Functions* loadCheckedNetworkModule(sys::FileHandle, const std::string& path,
                                                   std::string& failure) {
    return loadNetworkModuleFrom(path, failure);
}

std::string currentProgramFolder() {
    return {};
}

const network::Functions* openNetworkModule(const std::string&, std::string&) {
    return &network::functionTable();
}

} // namespace kestal
