#include "service/transport/time_of_day.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kestal {

std::int32_t timeOfDayMs() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::int64_t ms =
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + millis;
    // A leap second (tm_sec 60) must not push the value past the last millisecond of the day.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, 86'399'999));
}

} // namespace kestal
