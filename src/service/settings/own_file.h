#pragma once

#include <cstddef>
#include <string>

namespace kestal {

// A file of the settings folder (the settings file, a cached icon) as the program may use it:
// only a regular file of the user's, not a link, that nobody else may write (a group of the
// user alone aside). Anything else there was put or may be changed by someone else, as in a
// folder that was open to others before it was made private, and is not read.
struct OwnFile {
    enum class State {
        Missing,
        Foreign, // a regular file of someone else's: `why` says so
        Refused, // a link, not a regular file, the user's but others may write it, or it
                 // cannot be read: `why` says which
        Read,
    };
    State state = State::Missing;
    std::string bytes; // when Read: the first `limit` bytes
    std::string why;
};

OwnFile readOwnFile(const std::string& path, std::size_t limit);

} // namespace kestal
