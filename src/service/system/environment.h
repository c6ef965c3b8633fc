#pragma once

#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>

namespace kestal::sys {

// The value of the environment variable `name` as the system gives it (bytes of the locale's
// encoding on Unix, UTF-8 on Windows), or none when it is not set. Read on the main thread,
// the only one that changes the environment.
std::optional<std::string> environmentVariable(const char* name);

// The C library's environment may not change while another thread reads it: a change can
// move the table a reader is walking through. libcurl, OpenSSL and the resolver read it while
// an exchange runs or the network module loads, so those hold this lock shared, and a change
// of the environment holds it alone.
std::shared_mutex& environmentLock();

// Removes the environment variable `name`, once no other thread reads the environment.
void removeEnvironmentVariable(const char* name);

// Runs `use` with the environment variable `name` set to `value`, then removes the variable,
// all while no other thread reads the environment. When one does, nothing runs and false is
// returned: the caller tries again later rather than wait (it is the main thread).
bool withEnvironmentVariable(const char* name, const std::string& value,
                             const std::function<void()>& use);

} // namespace kestal::sys
