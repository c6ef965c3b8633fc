#include "demo-service/endpoints_file.h"

#include "certs/certificate_authority.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>

namespace kestal::demo {

namespace {

// The client's variables and their values, in the order the file lists them.
std::vector<std::pair<const char*, const std::string*>> variables(const Endpoints& endpoints) {
    return {{"KESTAL_ACCOUNT_URL", &endpoints.accountUrl},
            {"KESTAL_CALLBACK_URL", &endpoints.callbackUrl},
            {"KESTAL_VERSION_URL", &endpoints.versionUrl},
            {"KESTAL_CA_FILE", &endpoints.caFile},
            {"KESTAL_KEY_SUFFIX", &endpoints.keySuffix},
            {"KESTAL_DOWNLOAD_HOSTS", &endpoints.downloadHosts}};
}

} // namespace

std::string endpointsText(const Endpoints& endpoints) {
    std::string text;
    for (const auto& [name, value] : variables(endpoints))
        text += std::string(name) + "=" + *value + "\n";
    return text;
}

void pointClientAt(const Endpoints& endpoints) {
    for (const auto& [name, value] : variables(endpoints))
        qputenv(name, QByteArray::fromStdString(*value));
}

void writeEndpointsFile(const std::string& path, const Endpoints& endpoints) {
    // Kept next to the target, because a rename cannot replace a file across file systems.
    const std::string temporary = path + ".tmp";
    certs::writeFile(temporary, endpointsText(endpoints), false);
    std::filesystem::rename(temporary, path);
}

} // namespace kestal::demo
