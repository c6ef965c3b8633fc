/*
 * Adds a certificate to the current user's Root store on construction and deletes it on
 * destruction. The store handle and the certificate context are kept in between, and a null one
 * marks a step that failed.
 */
#include "support/system_trust_win.h"

#include <QByteArray>
#include <QList>
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>

namespace kestal::test {
namespace {

// The certificate's DER bytes: the Base64 between the PEM lines.
QByteArray derOf(const std::string& pem) {
    QByteArray body;
    // Trimming also drops the carriage return of a file with Windows line ends. The text should
    // hold one certificate, as all the lines between are joined.
    for (const QByteArray& line : QByteArray::fromStdString(pem).split('\n'))
        if (!line.startsWith("-----"))
            body += line.trimmed();
    return QByteArray::fromBase64(body);
}

} // namespace

SystemTrust::SystemTrust(const std::string& certificatePem) {
    const QByteArray der = derOf(certificatePem);
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store == nullptr)
        return;
    store_ = store;
    PCCERT_CONTEXT added = nullptr;
    // On failure added_ stays null, so isTrusted() is false and the destructor has no certificate
    // to delete.
    if (CertAddEncodedCertificateToStore(
            store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.constData()),
            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added))
        added_ = added;
}

bool SystemTrust::isSeenBySystem() const {
    if (added_ == nullptr)
        return false;
    // Opened afresh, because finding the certificate through store_ would not show what another
    // opener sees.
    HCERTSTORE root = CertOpenSystemStoreW(0, L"ROOT");
    if (root == nullptr)
        return false;
    PCCERT_CONTEXT found =
        CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, added_, nullptr);
    const bool seen = found != nullptr;
    if (found != nullptr)
        CertFreeCertificateContext(found);
    CertCloseStore(root, 0);
    return seen;
}

SystemTrust::~SystemTrust() {
    // The certificate goes before the store it is deleted from is closed.
    if (added_ != nullptr)
        // Deleting frees the context as well.
        CertDeleteCertificateFromStore(static_cast<PCCERT_CONTEXT>(added_));
    if (store_ != nullptr)
        CertCloseStore(static_cast<HCERTSTORE>(store_), 0);
}

} // namespace kestal::test
