/*
 * Gathers what a request's transport needs; the proxy part is a callback, so its values are looked
 * up when that is called.
 */
#include "service/settings/transport_setup.h"

#include "service/settings/endpoints.h"

namespace kestal {

TransportOptions transportFor(bool useProxy, const IniFile& settings) {
    TransportOptions options;
    options.caFile = certificateAuthorityFile();
    if (useProxy) {
        // Captured by copy: the callback may outlive the caller's `settings`.
        options.proxy = [settings] {
            return ProxySettings{
                settings.ReadString("proxyhost", ""), settings.ReadString("proxyport", "8081"),
                settings.ReadString("proxyuser", ""), settings.ReadString("proxypass", "")};
        };
    }
    return options;
}

} // namespace kestal
