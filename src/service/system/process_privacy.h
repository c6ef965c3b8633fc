#pragma once

namespace kestal::sys {

// Keeps what the process holds in memory (a password being sent, the request libcurl copied
// it into, the TLS secrets) to itself, as password managers do: no core dump is written of it,
// and no other process of the user may read its memory or attach to it as a debugger. False
// when the system refused a part of it.
bool keepMemoryPrivate();

} // namespace kestal::sys
