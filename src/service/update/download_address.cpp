#include "service/update/download_address.h"

#include "build_config.h"
#include "service/system/environment.h"
#include "service/text/ascii_case.h"
#include "service/text/blanks.h"
#include "service/text/pieces.h"
#include "service/transport/host_and_port.h"
#include "service/transport/network_loader.h"

#include <QUrl>
#include <algorithm>

namespace kestal {
namespace {

// Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
// 0x7F).
bool isPlainCharacter(char c) {
    return c > 0x20 && c < 0x7F && c != '\\';
}

// Labels of letters, digits and hyphens separated by single dots: a host name as DNS
// spells it, in lower case, without an address literal or a trailing dot, so that each host
// has one spelling and the list's entries are compared byte for byte.
constexpr HostNameRules PlainHostName{};

// The host of the authority "host" or "host:port", lower-cased; nothing for any other form
// (user information, an address literal, an empty or bad port).
std::optional<std::string> hostOf(std::string_view authority) {
    const std::optional<HostAndPort> parts = splitHostAndPort(authority);
    if (!parts)
        return std::nullopt;
    const std::string host = asciiLowered(parts->host);
    if (!isHostName(host, PlainHostName))
        return std::nullopt;
    if (parts->port && !readPort(*parts->port))
        return std::nullopt;
    return host;
}

// The registrable domain of `host` by the public suffix list, which the network module holds:
// its libcurl loads libpsl already, and the program's start loads neither. Nothing without the
// module (no version answer comes without it either) or for a public suffix itself.
std::optional<std::string> registrableDomainOf(const std::string& host) {
    const network::Functions* module = networkModule();
    std::string domain;
    if (module == nullptr || !module->registrableDomain(host, domain))
        return std::nullopt;
    return domain;
}

// The same address as Qt reads it: what the browser is handed is made from Qt's reading.
bool qtReadsTheSame(std::string_view address, const std::string& host) {
    const QUrl url(QString::fromLatin1(address.data(), qsizetype(address.size())),
                   QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty() &&
           url.host() == QString::fromStdString(host);
}

} // namespace

std::vector<std::string> parseHostList(std::string_view list) {
    std::vector<std::string> hosts;
    forEachPiece(list, ',', Pieces::All, [&hosts](std::string_view entry) {
        entry = trimBlanks(entry);
        if (!entry.empty())
            hosts.push_back(asciiLowered(entry));
    });
    return hosts;
}

std::string defaultDownloadHosts(std::string_view accountHost) {
    std::string host = asciiLowered(trimBlanks(accountHost));
    if (host.empty())
        return {};
    // An address has no domain to share: only itself; nor has a public suffix or a name of one
    // label.
    if (host.find_first_not_of("0123456789.") == std::string::npos)
        return host;
    const std::optional<std::string> domain = registrableDomainOf(host);
    if (!domain)
        return host;
    return *domain + ",*." + *domain;
}

std::vector<std::string> downloadHosts() {
    if (const std::string variable =
            sys::environmentVariable("KESTAL_DOWNLOAD_HOSTS").value_or(std::string());
        !variable.empty())
        return parseHostList(variable);
    const std::string_view built = build::DownloadHosts;
    if (!trimBlanks(built).empty())
        return parseHostList(built);
    return parseHostList(defaultDownloadHosts(build::AccountHostProduction));
}

bool hostAdmitted(std::string_view host, const std::vector<std::string>& hosts) {
    return std::any_of(hosts.begin(), hosts.end(), [host](const std::string& entry) {
        if (!entry.starts_with("*."))
            return host == entry;
        const std::string_view domain = std::string_view(entry).substr(2);
        return isHostName(domain, PlainHostName) && host.size() > domain.size() + 1 &&
               host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
    });
}

std::optional<std::string> usableDownloadAddress(std::string_view address,
                                                 const std::vector<std::string>& hosts,
                                                 const char** why) {
    const char* refusal = nullptr;
    constexpr std::string_view scheme = "https://";
    std::optional<std::string> host;
    if (!std::all_of(address.begin(), address.end(), isPlainCharacter)) {
        refusal = "not plain printable text";
    } else if (!startsWithIgnoringAsciiCase(address, scheme)) {
        refusal = "not an https address";
    } else {
        const std::string_view rest = address.substr(scheme.size());
        host = hostOf(rest.substr(0, rest.find_first_of("/?#")));
        if (!host)
            refusal = "no plain host name";
        else if (!hostAdmitted(*host, hosts))
            refusal = "host not among the download hosts";
        else if (!qtReadsTheSame(address, *host))
            refusal = "not a valid address";
    }
    if (why != nullptr)
        *why = refusal;
    if (refusal != nullptr)
        return std::nullopt;
    return std::string(address);
}

} // namespace kestal
