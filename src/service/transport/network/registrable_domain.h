#pragma once

#include <string>

namespace kestal::network {

// The registrable domain of the host name `host` (lower case) by the public suffix list: the
// host's public suffix and the one label before it, so "orvane.co.uk" for "www.orvane.co.uk".
// False when the host is a public suffix itself or no host name. One function, so that a
// build without the list's library can bring its own.
bool registrableDomain(const std::string& host, std::string& domain);

} // namespace kestal::network
