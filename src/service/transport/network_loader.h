#pragma once

#include "service/transport/network_module.h"

namespace kestal {

// The network module's table, loaded on first use. A caller that comes while the module is
// being loaded (on the preload thread or another caller's) waits for that load to end, so
// no request ever runs without it. Null when the module cannot be loaded, which is said
// once on the standard error; every request then fails as a broken connection would.
const network::Functions* networkModule();

// Starts loading the module on a thread of its own and returns at once; later calls do
// nothing. The window calls it right after its first frame, so that the module is loaded
// by the time of the first request while the first frame never waits for it.
void preloadNetworkModule();

} // namespace kestal
