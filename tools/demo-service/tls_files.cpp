/*
 * Creates the demo's certificates anew on each call and writes three PEM files. Of the authority
 * only the certificate is written; its key goes no further than this function's local variable.
 */
#include "demo-service/tls_files.h"

#include "certs/certificate_authority.h"

namespace kestal::demo {

TlsFiles makeTlsFiles(const std::string& folder) {
    const certs::KeyAndCert authority = certs::makeAuthority("Kestal demo authority");
    const certs::KeyAndCert server =
        certs::makeServerCertificate(authority, {"localhost"}, {"127.0.0.1"});
    TlsFiles files{folder + "/ca.pem", folder + "/server.pem", folder + "/server-key.pem"};
    // Only the server's private key is written with the last argument true.
    certs::writeFile(files.caFile, authority.certPem, false);
    certs::writeFile(files.certFile, server.certPem, false);
    certs::writeFile(files.keyFile, server.keyPem, true);
    return files;
}

} // namespace kestal::demo
