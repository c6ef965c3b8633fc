#include "support/tls_server_context.h"

#include <memory>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <stdexcept>

namespace kestal::test::detail {
namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

BioPtr pemBio(const std::string& pem) {
    return BioPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
}

} // namespace

TlsServerContext::~TlsServerContext() {
    SSL_CTX_free(context_);
}

void TlsServerContext::load(const certs::KeyAndCert& serverCert) {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                              &SSL_CTX_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        PEM_read_bio_X509(pemBio(serverCert.certPem).get(), nullptr, nullptr, nullptr), &X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(pemBio(serverCert.keyPem).get(), nullptr, nullptr, nullptr),
        &EVP_PKEY_free);
    if (!context || !cert || !key || SSL_CTX_use_certificate(context.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1)
        throw std::runtime_error("TLS context: unusable server key or certificate");
    SSL_CTX_free(context_);
    context_ = context.release();
}

} // namespace kestal::test::detail
