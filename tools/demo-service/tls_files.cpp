#include "demo-service/tls_files.h"

#include "certs/certificate_authority.h"

namespace kestal::demo {

TlsFiles MakeTlsFiles(const std::string& folder) {
    const certs::KeyAndCert authority = certs::MakeAuthority("Kestal demo authority");
    const certs::KeyAndCert server =
        certs::MakeServerCertificate(authority, {"localhost"}, {"127.0.0.1"});
    TlsFiles files{folder + "/ca.pem", folder + "/server.pem", folder + "/server-key.pem"};
    certs::WriteFile(files.caFile, authority.certPem, false);
    certs::WriteFile(files.certFile, server.certPem, false);
    certs::WriteFile(files.keyFile, server.keyPem, true);
    return files;
}

} // namespace kestal::demo
