#pragma once

#include "service/transport/network_module.h"

#include <QObject>

namespace kestal::network {

// The network module as a Qt plugin. Its metadata (network_module.json, made at configure
// time) names the build it comes from; the loader reads it from the file and loads only a
// module of its own build.
class NetworkPlugin final : public QObject, public ModuleInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTAL_NETWORK_MODULE_IID FILE "network_module.json")
    Q_INTERFACES(kestal::network::ModuleInterface)
public:
    const Functions* functions() const override;
};

} // namespace kestal::network
