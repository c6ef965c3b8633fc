#include "service/worker/retry_route.h"

namespace kestal {

RetryRoute retryRouteFor(std::string_view retryAction) {
    if (retryAction == "RELOG")
        return RetryRoute::LoginScreen;
    if (retryAction == "REFORGET")
        return RetryRoute::ResetScreen;
    return RetryRoute::NewWorker;
}

} // namespace kestal
