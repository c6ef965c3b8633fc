// The public suffix list through libpsl: the newest of the list built into the library and the
// system's (Debian's publicsuffix package), as libcurl takes it for its cookies. On Windows
// there is no system's list, and the one built in is Debian's of the build.
#include "service/transport/network/registrable_domain.h"

#include <libpsl.h>

namespace kestal::network {
namespace {

const psl_ctx_t* suffixList() {
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list;
}

} // namespace

bool registrableDomain(const std::string& host, std::string& domain) {
    const psl_ctx_t* list = suffixList();
    const char* found = list != nullptr ? psl_registrable_domain(list, host.c_str()) : nullptr;
    if (found == nullptr)
        return false;
    domain = found;
    return true;
}

} // namespace kestal::network
