#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestal {

// An update offer hands the customer to a web page in the program's name, and the version
// service speaks plain HTTP: anyone on the network path can write its answer. So the
// download address is used only when it leads to one of the vendor's own hosts.

// The hosts an update may lead to: the environment variable KESTAL_DOWNLOAD_HOSTS when set
// and not empty, otherwise the build setting of that name, otherwise the default below.
std::vector<std::string> downloadHosts();

// A list of host names separated by commas, each trimmed of blanks and lower-cased; empty
// entries are dropped. "*.example.fr" admits the subdomains of example.fr.
std::vector<std::string> parseHostList(std::string_view list);

// What a build that names no download host admits: the registrable domain of the production
// account host by the public suffix list ("orvane.co.uk" for "www.orvane.co.uk", never
// "co.uk") and its subdomains; an IPv4 address, a public suffix or a name of one label admits
// only itself. Empty for an empty host.
std::string defaultDownloadHosts(std::string_view accountHost);

// Whether `host` (lower case) is one of `hosts` or a subdomain of a "*." entry.
bool hostAdmitted(std::string_view host, const std::vector<std::string>& hosts);

// `address` when it is an absolute https URL without user information whose host is
// admitted by `hosts`; nothing otherwise, with the reason in `why` when given. Only a plain
// form is taken (printable ASCII, no backslash, a host name of letters, digits, hyphens and
// dots, an optional port), so that the host checked here is the host every URL parser, the
// browser's among them, reads.
std::optional<std::string> usableDownloadAddress(std::string_view address,
                                                 const std::vector<std::string>& hosts,
                                                 const char** why = nullptr);

} // namespace kestal
