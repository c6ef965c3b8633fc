#include "service/transport/network/network_plugin.h"

namespace kestal::network {

const Functions* NetworkPlugin::functions() const {
    return &functionTable();
}

} // namespace kestal::network
