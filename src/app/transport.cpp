// The window's requests: the endpoints of the environment in force and the transport with
// the proxy of the settings file.
#include "app/form1.h"
#include "service/endpoints.h"
#include "service/transport_setup.h"

QString TForm1::AccountServiceURL() const {
    return QString::fromStdString(kestal::EndpointsFor(RecetteMode).AccountServiceURL);
}

QString TForm1::CallbackServiceURL() const {
    return QString::fromStdString(kestal::EndpointsFor(RecetteMode).CallbackServiceURL);
}

QString TForm1::VersionServiceURL() const {
    return QString::fromStdString(kestal::EndpointsFor(RecetteMode).VersionServiceURL);
}

bool TForm1::ProxyHttpGetURL(const QString& URL, const QString& Data, std::string& Response) {
    return kestal::ProxyHttpGetURL(kestal::TransportFor(UseProxy, IniPropStorage1.file()),
                                   URL.toStdString(), Data.toStdString(), Response,
                                   RequestStartTime);
}

bool TForm1::ProxyHttpPostURL(const QString& URL, const QString& Data, std::string& Response) {
    return kestal::ProxyHttpPostURL(kestal::TransportFor(UseProxy, IniPropStorage1.file()),
                                    URL.toStdString(), Data.toStdString(), Response,
                                    RequestStartTime);
}
