#pragma once

#include <string>
#include <vector>

namespace kestal::certs {

// A private key and its certificate, both PEM.
struct KeyAndCert {
    std::string keyPem;
    std::string certPem;
};

// A self-signed authority (EC P-256, CA:TRUE), valid from a day ago for 30 days.
KeyAndCert makeAuthority(const std::string& commonName);

// A server certificate signed by `authority` for the given names (subjectAltName DNS:...)
// and addresses (IP:...), extended key usage serverAuth, same validity as the authority.
KeyAndCert makeServerCertificate(const KeyAndCert& authority,
                                 const std::vector<std::string>& dnsNames,
                                 const std::vector<std::string>& ipAddresses);

// Writes `text` to `path`, replacing the file; mode 0600 when `privateFile`, else 0644.
// Throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::string& text, bool privateFile);

} // namespace kestal::certs
