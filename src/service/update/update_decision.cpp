#include "service/update/update_decision.h"

#include "service/text/blanks.h"
#include "service/text/key_value.h"

#include <QUrl>

namespace kestal {
bool isWebAddress(std::string_view address) {
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

UpdateDecision decideUpdate(std::string_view answer, std::string_view appVersion,
                            std::string_view osName) {
    const Lines lines = splitLines(answer);
    const std::string lastVersion = ExtractValue(lines, "LastVersion");
    UpdateDecision decision;
    decision.offer = lastVersion != "-1" && trimBlanks(lastVersion) != trimBlanks(appVersion);
    if (!decision.offer)
        return decision;
    const std::string address =
        ExtractValue(lines, osName == "MacOSX" ? "URLMacOSX" : "URLWindows");
    if (isWebAddress(address))
        decision.downloadUrl = address;
    return decision;
}

} // namespace kestal
