#pragma once

#include <cstdlib>
#include <unistd.h>

namespace kestal::test {

// While it lives, this process (all its threads) acts as the user `uid` towards the files and
// sockets it opens, as another local user would: for tests run as root, who alone may.
class ActingAs {
public:
    explicit ActingAs(uid_t uid) : acting_(::seteuid(uid) == 0) {}
    ~ActingAs() {
        // The rest of the tests cannot run as someone else.
        if (acting_ && ::seteuid(0) != 0)
            std::abort();
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

    bool acting() const { return acting_; }

private:
    bool acting_;
};

} // namespace kestal::test
