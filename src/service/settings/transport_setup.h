#pragma once

#include "service/settings/ini_file.h"
#include "service/transport/http_transport.h"

namespace kestal {

// The transport options of a request: the proxy of the settings file, read afresh for
// every request and only when the proxy switch is on, and the authorities for HTTPS.
TransportOptions transportFor(bool useProxy, const IniFile& settings);

} // namespace kestal
