#pragma once

#include "service/worker/action.h"

namespace kestal {

// Where the retry button leads for a retry action.
enum class RetryRoute {
    LoginScreen, // RELOG: back to the login screen with what was typed
    ResetScreen, // REFORGET: back to the password reset screen
    NewWorker,   // an operation code: a worker with that code starts
};

RetryRoute retryRouteFor(Action retryAction);

} // namespace kestal
