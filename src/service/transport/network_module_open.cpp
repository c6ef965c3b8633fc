// The network module as a Qt plugin, found in one place only: the folder the build installs
// it to, relative to the program's own.
//
// The file is opened once (module_file_check.cpp); its metadata is read from what was opened
// and the dynamic loader is given the open file's own path, /proc/self/fd/<n> on Linux.
// QPluginLoader cannot be given that path: it replaces an absolute path by its canonical form,
// which is the file's name again, reads the metadata by that name, and Qt 6.4's loader then
// tries <name>.avx2 first on a processor with AVX2. QLibrary keeps the path as given, and the
// names it tries before it (haswell/<n>, <n>.so) cannot exist in /proc/self/fd.
#include "service/transport/network_module_open.h"

#include "build_config.h"
#include "network_identity.h"
#include "network_module_name.h"
#include "service/system/native_path.h"
#include "service/system/plugin_metadata.h"
#include "service/transport/module_file_check.h"
#include "service/transport/network_loader.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtPlugin>
#include <mutex>
#include <vector>

namespace kestal {
namespace {

// The keys of Qt's plugin metadata (QtPluginMetaDataKeys), and its header.
constexpr int IidKey = 2;
constexpr int MetaDataKey = 4;
constexpr std::size_t HeaderBytes = 4;
constexpr unsigned char NewestMetadataFormat = 1;

// Qt's own checks (the metadata's format, a Qt that is not newer than ours), then ours: the
// interface and this build's identity.
std::string metadataRefusal(const std::string& metadata, const std::string& path) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(metadata[i]); };
    if (byte(0) > NewestMetadataFormat || byte(1) != QT_VERSION_MAJOR || byte(2) > QT_VERSION_MINOR)
        return path + " is a plugin of another version of Qt";
    QCborParserError error;
    const QCborMap map =
        QCborValue::fromCbor(QByteArray::fromRawData(metadata.data() + HeaderBytes,
                                                     qsizetype(metadata.size() - HeaderBytes)),
                             &error)
            .toMap();
    if (error.error != QCborError::NoError)
        return path + " is not a network module (its metadata cannot be read)";
    if (map.value(IidKey).toString() != QLatin1String(KESTAL_NETWORK_MODULE_IID))
        return path + " is not a network module";
    const QString identity =
        map.value(MetaDataKey).toMap().value(QLatin1String(network::IdentityKey)).toString();
    if (identity != QLatin1String(network::BuildIdentity))
        return path + " comes from a different build of the program";
    return {};
}

std::string metadataRefusal(const sys::FileHandle& file, const std::string& path) {
    std::string why;
    const std::string metadata = sys::pluginMetadata(file, why);
    if (metadata.size() < HeaderBytes)
        return path + " is not a network module (" + (why.empty() ? "no plugin metadata" : why) +
               ")";
    return metadataRefusal(metadata, path);
}

// Keeps `file` open until the program ends.
void keepOpen(sys::FileHandle file) {
    static std::mutex mutex;
    static std::vector<sys::FileHandle> kept;
    const std::lock_guard lock(mutex);
    kept.push_back(std::move(file));
}

// The plugin's root object, made by the function Qt's plugin macros export.
QObject* pluginInstance(QLibrary& library) {
    const auto make =
        reinterpret_cast<QtPluginInstanceFunction>(library.resolve("qt_plugin_instance"));
    return make != nullptr ? make() : nullptr;
}

} // namespace

const network::Functions* loadCheckedNetworkModule(sys::FileHandle file, const std::string& path,
                                                   std::string& failure) {
    failure = metadataRefusal(file, path);
    if (!failure.empty())
        return nullptr;
    // The plugin stays loaded when its library object goes (nothing unloads it): workers hold
    // its table until the program ends.
    QLibrary library(sys::pathText(file.pathOfOpenFile()));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        failure = path + " cannot be loaded: " + library.errorString().toStdString();
        return nullptr;
    }
    keepOpen(std::move(file));
    const auto* module = qobject_cast<network::ModuleInterface*>(pluginInstance(library));
    if (module == nullptr) {
        failure = path + " cannot be loaded: it makes no network module";
        return nullptr;
    }
    return module->functions();
}

const network::Functions* loadNetworkModuleFrom(const std::string& path, std::string& failure) {
    CheckedModuleFile checked = openCheckedModuleFile(path);
    if (!checked.refusal.empty()) {
        failure = checked.refusal;
        return nullptr;
    }
    return loadCheckedNetworkModule(std::move(checked.file), path, failure);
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
