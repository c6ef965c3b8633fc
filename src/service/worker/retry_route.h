#pragma once

#include <string_view>

namespace kestal {

// Where the retry button leads for a retry action.
enum class RetryRoute {
    LoginScreen, // "RELOG": back to the login screen with what was typed
    ResetScreen, // "REFORGET": back to the password reset screen
    NewWorker,   // any other action is an operation code: a worker with that code starts
};

RetryRoute retryRouteFor(std::string_view retryAction);

} // namespace kestal
