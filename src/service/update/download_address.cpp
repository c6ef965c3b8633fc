#include "service/update/download_address.h"

#include "build_config.h"
#include "service/text/ascii_case.h"
#include "service/text/blanks.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace kestal {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool isPlainCharacter(char c) {
    return c > 0x20 && c < 0x7F && c != '\\';
}

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Labels of letters, digits and hyphens separated by single dots: a host name as DNS
// spells it (lower case here), without an address literal or a trailing dot.
bool isHostName(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' ||
        host.find("..") != std::string_view::npos)
        return false;
    return std::all_of(host.begin(), host.end(), isHostCharacter);
}

bool isPort(std::string_view port) {
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long value = std::strtol(std::string(port).c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

// The host of the authority "host" or "host:port", lower-cased; nothing for any other form
// (user information, an address literal, a bad port).
std::optional<std::string> hostOf(std::string_view authority) {
    const std::size_t colon = authority.find(':');
    const std::string host = lowered(authority.substr(0, colon));
    if (!isHostName(host))
        return std::nullopt;
    if (colon != std::string_view::npos && !isPort(authority.substr(colon + 1)))
        return std::nullopt;
    return host;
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
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view entry = trimBlanks(list.substr(start, end - start));
        if (!entry.empty())
            hosts.push_back(lowered(entry));
        start = end + 1;
    }
    return hosts;
}

std::string defaultDownloadHosts(std::string_view accountHost) {
    std::string host = lowered(trimBlanks(accountHost));
    if (host.empty())
        return {};
    // An address has no domain to share: only itself.
    if (host.find_first_not_of("0123456789.") == std::string::npos)
        return host;
    if (std::count(host.begin(), host.end(), '.') >= 2)
        host.erase(0, host.find('.') + 1);
    return host + ",*." + host;
}

std::vector<std::string> downloadHosts() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): called on the main thread, the one that sets them
    const char* variable = std::getenv("KESTAL_DOWNLOAD_HOSTS");
    if (variable && *variable)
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
        return isHostName(domain) && host.size() > domain.size() + 1 && host.ends_with(domain) &&
               host[host.size() - domain.size() - 1] == '.';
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
    } else if (!startsWithIgnoringCase(address, scheme)) {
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
