#pragma once

#include "certs/certificate_authority.h"

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace kestal::test {

// A throwaway certificate authority made for one test, its certificate written to a PEM
// file in a temporary folder (to hand to TransportOptions::caFile or KESTAL_CA_FILE).
class TestAuthority {
public:
    TestAuthority();
    std::string caFile() const;
    const certs::KeyAndCert& authority() const { return authority_; }
    // A server certificate signed by this authority; by default for localhost and 127.0.0.1.
    certs::KeyAndCert serverCert(const std::vector<std::string>& dnsNames = {"localhost"},
                                 const std::vector<std::string>& ipAddresses = {"127.0.0.1"}) const;

private:
    QTemporaryDir dir_;
    certs::KeyAndCert authority_;
};

} // namespace kestal::test
