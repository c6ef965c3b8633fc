/*
 * Keeps unused codes in a set, where erase() finds and removes in one step under the lock, so of
 * two threads redeeming the same code only one gets true.
 */
#include "demo-service/one_time_codes.h"

#include "demo-service/random_text.h"

namespace kestal::demo {

std::string OneTimeCodes::issue() {
    std::string code = randomAlphanumeric(length_);
    const std::lock_guard lock(mutex_);
    outstanding_.insert(code);
    return code;
}

bool OneTimeCodes::redeem(std::string_view code) {
    const std::lock_guard lock(mutex_);
    return outstanding_.erase(std::string(code)) == 1;
}

} // namespace kestal::demo
