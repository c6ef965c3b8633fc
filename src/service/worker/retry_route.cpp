#include "service/worker/retry_route.h"

namespace kestal {

RetryRoute retryRouteFor(Action retryAction) {
    switch (retryAction) {
    case Action::Relog:
        return RetryRoute::LoginScreen;
    case Action::Reforget:
        return RetryRoute::ResetScreen;
    default:
        return RetryRoute::NewWorker;
    }
}

} // namespace kestal
