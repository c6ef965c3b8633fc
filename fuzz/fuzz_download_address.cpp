// The rule for an update's download address against libcurl's URL parser and Qt's, which
// the browser's reading must match. Input: the host list on the first line (as the build
// setting or KESTAL_DOWNLOAD_HOSTS gives it), the announced address after it.
//
// Properties:
// - An address the rule accepts is one libcurl reads as https, with no user and no
//   password, and with a host that the list admits; Qt reads the same host.
// - An address holding user information, a backslash, a blank or a control byte, or a
//   scheme other than https, is never accepted.
// - The list reader keeps no blank, upper-case letter or empty entry.
#include "fuzz_check.h"
#include "service/update/download_address.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> curlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return s;
}

void checkAgainstCurl(const std::string& address, const std::vector<std::string>& hosts) {
    const UrlHandle url(curl_url(), &curl_url_cleanup);
    FUZZ_CHECK(url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) == CURLUE_OK,
               "libcurl reads an accepted address");
    FUZZ_CHECK(lowerCase(curlPart(url.get(), CURLUPART_SCHEME).value_or("")) == "https",
               "libcurl reads https");
    FUZZ_CHECK(!curlPart(url.get(), CURLUPART_USER) && !curlPart(url.get(), CURLUPART_PASSWORD),
               "libcurl reads no user information");
    const std::string host = lowerCase(curlPart(url.get(), CURLUPART_HOST).value_or(""));
    FUZZ_CHECK(kestal::hostAdmitted(host, hosts), "libcurl reads an admitted host");
}

void checkAgainstQt(const std::string& address, const std::vector<std::string>& hosts) {
    const QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
    FUZZ_CHECK(url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty(),
               "Qt reads https without user information");
    FUZZ_CHECK(kestal::hostAdmitted(url.host().toStdString(), hosts), "Qt reads an admitted host");
}

void checkNeverAccepted(std::string_view address) {
    const bool plain = std::all_of(address.begin(), address.end(),
                                   [](char c) { return c > 0x20 && c < 0x7F && c != '\\'; });
    FUZZ_CHECK(plain, "only printable ASCII without backslash is accepted");
    const std::string_view authority = address.substr(8, address.substr(8).find_first_of("/?#"));
    FUZZ_CHECK(authority.find('@') == std::string_view::npos, "no user information is accepted");
    FUZZ_CHECK(lowerCase(std::string(address.substr(0, 8))) == "https://",
               "only https is accepted");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view list = input.substr(0, newline);
    const std::string_view address =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const std::vector<std::string> hosts = kestal::parseHostList(list);
    for (const std::string& host : hosts)
        FUZZ_CHECK(!host.empty() && host == lowerCase(host) &&
                       static_cast<unsigned char>(host.front()) > 0x20 &&
                       static_cast<unsigned char>(host.back()) > 0x20,
                   "the host list holds trimmed, lower-case, non-empty entries");
    const std::optional<std::string> accepted = kestal::usableDownloadAddress(address, hosts);
    if (!accepted)
        return 0;
    FUZZ_CHECK(*accepted == address, "the accepted address is the announced one");
    checkNeverAccepted(address);
    checkAgainstCurl(*accepted, hosts);
    checkAgainstQt(*accepted, hosts);
    return 0;
}
