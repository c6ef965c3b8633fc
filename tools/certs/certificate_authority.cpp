#include "certs/certificate_authority.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace kestal::certs {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

constexpr long oneDay = 24L * 60 * 60;

[[noreturn]] void fail(const std::string& what) {
    const unsigned long code = ERR_get_error();
    std::string detail = code != 0 ? ERR_error_string(code, nullptr) : "no OpenSSL error";
    ERR_clear_error();
    throw std::runtime_error(what + ": " + detail);
}

void check(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

PkeyPtr newKey() {
    PkeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key generation");
    return key;
}

// A random positive 64-bit serial, so that certificates made in one run never collide.
void setRandomSerial(X509* cert) {
    std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> bn(BN_new());
    check(bn && BN_rand(bn.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    check(BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr, "serial");
}

X509Ptr newCertificate(EVP_PKEY* subjectKey, const std::string& commonName) {
    X509Ptr cert(X509_new());
    check(cert != nullptr, "X509_new");
    check(X509_set_version(cert.get(), X509_VERSION_3) == 1, "version");
    setRandomSerial(cert.get());
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -oneDay) != nullptr, "notBefore");
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30 * oneDay) != nullptr, "notAfter");
    check(X509_set_pubkey(cert.get(), subjectKey) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0) == 1,
          "common name");
    return cert;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    check(ext != nullptr, "extension");
    check(X509_add_ext(cert, ext.get(), -1) == 1, "add extension");
}

std::string keyToPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    check(bio &&
              PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key to PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string certToPem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "certificate to PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

BioPtr readOnlyBio(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    check(bio != nullptr, "BIO");
    return bio;
}

PkeyPtr keyFromPem(const std::string& pem) {
    PkeyPtr key(PEM_read_bio_PrivateKey(readOnlyBio(pem).get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "authority key from PEM");
    return key;
}

X509Ptr certFromPem(const std::string& pem) {
    X509Ptr cert(PEM_read_bio_X509(readOnlyBio(pem).get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "authority certificate from PEM");
    return cert;
}

std::string subjectAltNames(const std::vector<std::string>& dnsNames,
                            const std::vector<std::string>& ipAddresses) {
    std::string names;
    for (const auto& dns : dnsNames)
        names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : ipAddresses)
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    return names;
}

} // namespace

KeyAndCert makeAuthority(const std::string& commonName) {
    PkeyPtr key = newKey();
    X509Ptr cert = newCertificate(key.get(), commonName);
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "issuer");
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) != 0, "sign authority");
    return {keyToPem(key.get()), certToPem(cert.get())};
}

KeyAndCert makeServerCertificate(const KeyAndCert& authority,
                                 const std::vector<std::string>& dnsNames,
                                 const std::vector<std::string>& ipAddresses) {
    const PkeyPtr caKey = keyFromPem(authority.keyPem);
    const X509Ptr caCert = certFromPem(authority.certPem);
    PkeyPtr key = newKey();
    const std::string commonName =
        !dnsNames.empty() ? dnsNames.front()
                          : (!ipAddresses.empty() ? ipAddresses.front() : std::string("server"));
    X509Ptr cert = newCertificate(key.get(), commonName);
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get())) == 1, "issuer");
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
    const std::string altNames = subjectAltNames(dnsNames, ipAddresses);
    if (!altNames.empty())
        addExtension(cert.get(), caCert.get(), NID_subject_alt_name, altNames);
    check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) != 0, "sign server certificate");
    return {keyToPem(key.get()), certToPem(cert.get())};
}

} // namespace kestal::certs
