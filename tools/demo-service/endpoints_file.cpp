/*
 * Turns an Endpoints value into lines of name and value and puts them in place of the target file
 * in one step.
 */
#include "demo-service/endpoints_file.h"

#include "certs/certificate_authority.h"

#include <filesystem>

namespace kestal::demo {

std::string endpointsText(const Endpoints& endpoints) {
    return "KESTAL_ACCOUNT_URL=" + endpoints.accountUrl + "\n" +
           "KESTAL_CALLBACK_URL=" + endpoints.callbackUrl + "\n" +
           "KESTAL_VERSION_URL=" + endpoints.versionUrl + "\n" +
           "KESTAL_CA_FILE=" + endpoints.caFile + "\n" +
           "KESTAL_KEY_SUFFIX=" + endpoints.keySuffix + "\n" +
           "KESTAL_DOWNLOAD_HOSTS=" + endpoints.downloadHosts + "\n";
}

void writeEndpointsFile(const std::string& path, const Endpoints& endpoints) {
    // Kept next to the target, because a rename cannot replace a file across file systems.
    const std::string temporary = path + ".tmp";
    certs::writeFile(temporary, endpointsText(endpoints), false);
    std::filesystem::rename(temporary, path);
}

} // namespace kestal::demo
