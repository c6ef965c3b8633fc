#pragma once

#include <stdexcept>

namespace kestal {

// An answer the worker cannot interpret: not JSON, a member missing or of the wrong type,
// a topic level that is not a whole number from 0 to 10.
class UnreadableAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kestal
