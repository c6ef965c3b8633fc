#pragma once

#include "certs/certificate_authority.h"

#include <openssl/types.h>

namespace kestal::test::detail {

// The server side TLS context of a fake, made from a PEM key and certificate. Empty (no
// TLS) until loaded.
class TlsServerContext {
public:
    TlsServerContext() = default;
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

    void load(const certs::KeyAndCert& serverCert); // throws std::runtime_error
    SSL_CTX* context() const { return context_; }

private:
    SSL_CTX* context_ = nullptr;
};

} // namespace kestal::test::detail
