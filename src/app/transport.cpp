// The window's requests: the endpoints of the environment in force and the transport with
// the proxy of the settings file.
#include "app/form1.h"
#include "service/settings/endpoints.h"
#include "service/transport/transport_setup.h"

QString TForm1::AccountServiceURL() const {
    return QString::fromStdString(kestal::endpointsFor(RecetteMode).AccountServiceURL);
}

QString TForm1::CallbackServiceURL() const {
    return QString::fromStdString(kestal::endpointsFor(RecetteMode).CallbackServiceURL);
}

QString TForm1::VersionServiceURL() const {
    return QString::fromStdString(kestal::endpointsFor(RecetteMode).VersionServiceURL);
}

bool TForm1::ProxyHttpGetURL(const QString& URL, const QString& Data, std::string& Response) {
    return kestal::ProxyHttpGetURL(kestal::transportFor(UseProxy, IniPropStorage1.file()),
                                   URL.toStdString(), Data.toStdString(), Response,
                                   RequestStartTime);
}

bool TForm1::ProxyHttpPostURL(const QString& URL, const QString& Data, std::string& Response) {
    return kestal::ProxyHttpPostURL(kestal::transportFor(UseProxy, IniPropStorage1.file()),
                                    URL.toStdString(), Data.toStdString(), Response,
                                    RequestStartTime);
}
