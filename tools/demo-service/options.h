#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kestal::demo {

// A fixed demo value, printed at start; a client built or run with another suffix has
// every eligibility and call-back request refused.
inline constexpr const char* DefaultKeySuffix = "dEm0Kst8";

struct DemoOptions {
    std::string stateDir; // empty: a new temporary folder
    int accountPort = 0;  // 0: a free port
    int callbackPort = 0;
    std::string keySuffix = DefaultKeySuffix;
    std::string iconDir; // empty: the icon folder of the source tree
    bool announceUpdate = false;
    bool showHelp = false;
};

class OptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the command-line arguments (without the program name). Throws OptionsError with
// a message for the user on an unknown option, a missing value or a bad port.
DemoOptions parseOptions(const std::vector<std::string>& args);

std::string usageText(const std::string& program);

} // namespace kestal::demo
