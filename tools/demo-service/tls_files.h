#pragma once

#include <string>

namespace kestal::demo {

struct TlsFiles {
    std::string caFile;   // the authority's certificate, for the client to trust
    std::string certFile; // the server certificate for 127.0.0.1 and localhost
    std::string keyFile;  // its private key, readable by the owner only
};

// Makes a fresh authority and a server certificate signed by it, and writes them into
// `folder`. The authority's key never leaves memory, so nothing else can be signed with
// it later.
TlsFiles makeTlsFiles(const std::string& folder);

} // namespace kestal::demo
