#pragma once

#include <string>

namespace kestal::test {

// An authority trusted by Windows for the user while this lives: its certificate added to the
// user's Root store, which programs that verify against the system's store read, and removed
// again at the end. Under Wine no confirmation is asked for, as Windows itself asks.
class SystemTrust {
public:
    explicit SystemTrust(const std::string& certificatePem);
    ~SystemTrust();
    SystemTrust(const SystemTrust&) = delete;
    SystemTrust& operator=(const SystemTrust&) = delete;

    bool isTrusted() const { return added_ != nullptr; }
    // The certificate is among those a program finds when it opens the Root store anew, as
    // libcurl does for each connection. Under Wine 8 it is not.
    bool isSeenBySystem() const;

private:
    void* store_ = nullptr;       // HCERTSTORE
    const void* added_ = nullptr; // PCCERT_CONTEXT
};

} // namespace kestal::test
