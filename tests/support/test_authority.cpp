#include "support/test_authority.h"

#include <stdexcept>

namespace kestal::test {

TestAuthority::TestAuthority() : authority_(certs::makeAuthority("Kestal Test Authority")) {
    if (!dir_.isValid())
        throw std::runtime_error("TestAuthority: no temporary folder");
    certs::writeFile(caFile(), authority_.certPem, false);
}

std::string TestAuthority::caFile() const {
    return dir_.filePath("ca.pem").toStdString();
}

certs::KeyAndCert TestAuthority::serverCert(const std::vector<std::string>& dnsNames,
                                            const std::vector<std::string>& ipAddresses) const {
    return certs::makeServerCertificate(authority_, dnsNames, ipAddresses);
}

} // namespace kestal::test
