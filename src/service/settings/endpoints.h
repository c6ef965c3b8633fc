#pragma once

#include <optional>
#include <string>

namespace kestal {

// The URLs of the three services for the environment in force. Built from the build
// settings' hosts; KESTAL_ACCOUNT_URL, KESTAL_CALLBACK_URL and KESTAL_VERSION_URL each
// replace one whole URL (the demo run and the end-to-end tests use them).
struct Endpoints {
    std::string AccountServiceURL;
    std::string CallbackServiceURL;
    std::string VersionServiceURL;
};

Endpoints endpointsFor(bool recetteMode);

// The account service receives the customer's password: it is spoken to only over https.
// The account service URL of either environment that is not an https URL, if any (only an
// environment override can make one).
std::optional<std::string> insecureAccountServiceURL();

// KESTAL_CA_FILE: a PEM bundle that replaces the system's authorities for HTTPS.
std::string certificateAuthorityFile();

} // namespace kestal
