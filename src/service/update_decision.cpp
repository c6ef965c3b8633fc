/*
 * Compares the version named in the answer with the program's own and, when they differ, picks the
 * download address for the system. The version alone decides the offer; the address is filled in
 * only if it is a web address.
 */
#include "service/update_decision.h"

#include "service/key_value.h"

#include <QUrl>

namespace kestal {
namespace {

std::string_view trimmed(std::string_view s) {
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool isWebAddress(std::string_view address) {
    // Strict mode makes malformed text invalid instead of letting Qt repair it.
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

UpdateDecision decideUpdate(std::string_view answer, std::string_view appVersion,
                            std::string_view osName) {
    const Lines lines = SplitLines(answer);
    const std::string lastVersion = ExtractValue(lines, "LastVersion");
    UpdateDecision decision;
    decision.offer = lastVersion != "-1" && trimmed(lastVersion) != trimmed(appVersion);
    if (!decision.offer)
        return decision;
    const std::string address =
        ExtractValue(lines, osName == "MacOSX" ? "URLMacOSX" : "URLWindows");
    if (isWebAddress(address))
        decision.downloadUrl = address;
    return decision;
}

} // namespace kestal
