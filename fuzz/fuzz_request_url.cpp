// The transport's URL reading against libcurl's own URL parser, and the head it builds.
// Input: the URL on the first line, then the proxy user, password, host and port of the
// settings file, one a line.
//
// Properties:
// - Where both parsers accept the URL they agree on scheme, port and host.
// - libcurl is handed only connectionUrl (scheme, host, port, "/"); whenever it accepts
//   that, it must read the very host and port that the Host line names, or the request
//   would go to one server and name another.
// - A proxy address made from the settings is one libcurl reads, with the proxy's host
//   and port.
// - No line of the request head (request line, server head for every route, CONNECT head)
//   holds a byte below 0x20 or the byte 0x7F.
//
// Where the two may legitimately differ, and so are not compared:
// - Acceptance. Ours refuses what cannot go verbatim on the wire (blanks, control bytes),
//   an empty host and a port outside 1..65535; libcurl refuses host bytes it cannot
//   resolve ("<", "{", "%" outside an IPv6 zone...) and accepts one or three slashes
//   after the scheme. Only URLs both accept are compared.
// - The spelling of a numeric host: libcurl rewrites the IPv4 "0x7f.1" or "2130706433" as
//   the dotted quad it connects to and the IPv6 "[::0]" as "[::]", ours keeps the host as
//   written for the Host line; the address is the same.
// - The case of the host name: both keep it as written, host names match without case.
// - Path, query and fragment: ours keeps them verbatim (a "#..." included) for the request
//   target, libcurl never sees them.
#include "fuzz_check.h"
#include "service/transport/request_head.h"
#include "service/transport/request_url.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct CurlParts {
    std::string scheme;
    std::string host;
    int port = 0;
};

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> curlPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

std::optional<CurlParts> curlParse(const std::string& text) {
    const UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = curlPart(url.get(), CURLUPART_SCHEME, 0);
    const auto host = curlPart(url.get(), CURLUPART_HOST, 0);
    const auto port = curlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port)
        return std::nullopt;
    return CurlParts{*scheme, *host, std::stoi(*port)};
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isDottedQuad(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A host that libcurl may read as an IPv4 address in one of its numeric notations.
bool isNumericIpv4Spelling(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == 'x' || c == 'X' ||
               c == '.';
    });
}

// The address of a bracketed IPv6 host, or nothing.
std::optional<std::array<unsigned char, 16>> ipv6Address(const std::string& host) {
    if (host.size() < 2 || host.front() != '[' || host.back() != ']')
        return std::nullopt;
    std::array<unsigned char, 16> address{};
    const std::string inner = host.substr(1, host.size() - 2);
    if (inet_pton(AF_INET6, inner.c_str(), address.data()) != 1)
        return std::nullopt;
    return address;
}

bool sameHost(const std::string& ours, const std::string& curls) {
    if (lowerCase(ours) == lowerCase(curls))
        return true;
    if (const auto address = ipv6Address(curls))
        return address == ipv6Address(ours);
    return isDottedQuad(curls) && isNumericIpv4Spelling(ours);
}

void compare(const kestal::RequestUrl& ours, const CurlParts& curls) {
    FUZZ_CHECK(ours.scheme == lowerCase(curls.scheme), "libcurl reads the same scheme");
    FUZZ_CHECK(ours.port == curls.port, "libcurl reads the same port");
    FUZZ_CHECK(sameHost(ours.host, curls.host), "libcurl reads the same host");
}

bool isCleanHeadLine(std::string_view line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

void checkHead(const kestal::RequestUrl& url, const std::string& proxyAuthorization) {
    std::vector<std::string> lines = kestal::connectHeaderLines(proxyAuthorization);
    lines.push_back("GET " + url.target + " HTTP/1.0");
    lines.push_back("GET " + kestal::absoluteTarget(url) + " HTTP/1.0");
    lines.push_back("CONNECT " + kestal::hostHeaderValue(url) + " HTTP/1.0");
    for (const auto route :
         {kestal::Route::Direct, kestal::Route::PlainProxy, kestal::Route::ProxyTunnel}) {
        for (const std::optional<std::size_t> post :
             {std::optional<std::size_t>(), std::optional<std::size_t>(0),
              std::optional<std::size_t>(url.target.size())}) {
            const auto head = kestal::requestHeaderLines(url, route, proxyAuthorization, post);
            lines.insert(lines.end(), head.begin(), head.end());
        }
    }
    for (const std::string& line : lines)
        FUZZ_CHECK(isCleanHeadLine(line), "no head line holds a byte below 0x20 or 0x7F");
}

void checkProxyAddress(const std::string& host, const std::string& port) {
    const std::optional<std::string> address = kestal::proxyAddress(host, port);
    if (!address)
        return;
    const auto curls = curlParse(*address);
    FUZZ_CHECK(curls.has_value(), "libcurl reads the proxy address");
    FUZZ_CHECK(port.find_first_not_of("0123456789") == std::string::npos,
               "a proxy port is all digits");
    FUZZ_CHECK(curls->port == (port.empty() ? 8081 : std::stoi(port)),
               "libcurl reads the proxy port");
    const bool bareIpv6 = host.find(':') != std::string::npos && host.front() != '[';
    FUZZ_CHECK(sameHost(bareIpv6 ? "[" + host + "]" : host, curls->host),
               "libcurl reads the proxy host");
}

std::string takeLine(std::string_view& text) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = takeLine(input);
    const std::string user = takeLine(input);
    const std::string pass = takeLine(input);
    const std::string proxyHost = takeLine(input);
    const std::string proxyPort = takeLine(input);
    checkProxyAddress(proxyHost, proxyPort);

    const std::optional<kestal::RequestUrl> ours = kestal::parseRequestUrl(text);
    if (!ours)
        return 0;
    FUZZ_CHECK(ours->port >= 1 && ours->port <= 65535, "the port is in 1..65535");
    FUZZ_CHECK(!ours->target.empty() && ours->target.front() == '/', "the target starts with /");
    if (const auto curls = curlParse(text))
        compare(*ours, *curls);
    if (const auto curls = curlParse(kestal::connectionUrl(*ours)))
        compare(*ours, *curls);
    checkHead(*ours, kestal::proxyAuthorizationValue(user, pass));
    return 0;
}
