/*
 * Builds the options requests are sent with, adding a proxy lookup only when asked.
 */
#include "service/transport_setup.h"

#include "service/endpoints.h"

namespace kestal {

TransportOptions TransportFor(bool useProxy, const IniFile& settings) {
    TransportOptions options;
    options.caFile = CertificateAuthorityFile();
    if (useProxy) {
        // The settings are captured by value because the lookup can run after this function's
        // reference parameter has gone.
        options.proxy = [settings] {
            return ProxySettings{
                settings.ReadString("proxyhost", ""), settings.ReadString("proxyport", "8081"),
                settings.ReadString("proxyuser", ""), settings.ReadString("proxypass", "")};
        };
    }
    return options;
}

} // namespace kestal
