// The network module as a Qt plugin, found in one place only: the folder the build installs
// it to, relative to the program's own.
#include "service/transport/network_module_open.h"

#include "build_config.h"
#include "network_identity.h"
#include "network_module_name.h"
#include "service/system/native_path.h"
#include "service/transport/module_file_check.h"
#include "service/transport/network_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

namespace kestal {
namespace {

// Qt's own check (its version, its build kind), then ours: the interface and this build's
// identity, all read from the file's metadata before anything of it is loaded.
std::string metadataRefusal(QPluginLoader& loader, const std::string& path) {
    const QJsonObject metadata = loader.metaData();
    if (metadata.isEmpty())
        return path + " is not a network module (" + loader.errorString().toStdString() + ")";
    if (metadata.value(QLatin1String("IID")).toString() != QLatin1String(KESTAL_NETWORK_MODULE_IID))
        return path + " is not a network module";
    const QString identity = metadata.value(QLatin1String("MetaData"))
                                 .toObject()
                                 .value(QLatin1String(network::IdentityKey))
                                 .toString();
    if (identity != QLatin1String(network::BuildIdentity))
        return path + " comes from a different build of the program";
    return {};
}

} // namespace

const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure) {
    if (const std::string refusal = moduleFileRefusal(path); !refusal.empty()) {
        failure = refusal;
        return nullptr;
    }
    // The plugin stays loaded when its loader goes (nothing unloads it): workers hold its
    // table until the program ends.
    QPluginLoader loader(sys::pathText(path));
    failure = metadataRefusal(loader, path);
    if (!failure.empty())
        return nullptr;
    const auto* module = qobject_cast<network::ModuleInterface*>(loader.instance());
    if (module == nullptr) {
        failure = path + " cannot be loaded: " + loader.errorString().toStdString();
        return nullptr;
    }
    return module->functions();
}

std::string currentProgramFolder() {
    if (QCoreApplication::instance() == nullptr)
        return {};
    return sys::pathFromText(QCoreApplication::applicationDirPath());
}

const network::Functions* openNetworkModule(const std::string& programFolder,
                                            std::string& failure) {
    if (programFolder.empty()) {
        failure = "the program's folder is unknown before its application object exists";
        return nullptr;
    }
    const QString folder = QDir::cleanPath(sys::pathText(programFolder) + u'/' +
                                           QLatin1String(build::NetworkModuleFromProgram));
    return loadNetworkModuleFrom(
        sys::pathFromText(folder + u'/' + QLatin1String(build::NetworkModuleFileName)), failure);
}

} // namespace kestal
