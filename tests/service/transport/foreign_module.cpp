// A network module of another build, for the loader's tests: a plugin of the right kind whose
// metadata names another build. It must never be loaded at all: if it is, its initialiser
// says so (planted_marker.h).
#include "planted_marker.h"
#include "service/transport/network_module.h"

#include <QObject>

class ForeignPlugin final : public QObject, public kestal::network::ModuleInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTAL_NETWORK_MODULE_IID FILE "foreign_module.json")
    Q_INTERFACES(kestal::network::ModuleInterface)
public:
    const kestal::network::Functions* functions() const override { return nullptr; }
};

#include "foreign_module.moc"
