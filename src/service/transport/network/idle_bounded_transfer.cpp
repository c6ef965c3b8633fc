#include "service/transport/network/idle_bounded_transfer.h"

#include "service/transport/network/socket_wait.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace kestal {
namespace {

using Clock = std::chrono::steady_clock;
using network::WatchedSocket;

// Drives a multi handle through the socket interface so that every socket wait is our own
// (waitForSockets): a readable socket is the moment a byte arrived.
class IdleBoundedRunner {
public:
    IdleBoundedRunner(CURL* easy, std::chrono::milliseconds idleLimit,
                      std::chrono::milliseconds wholeLimit, const std::function<bool()>& abandoned)
        : easy_(easy), idleLimit_(idleLimit), end_(Clock::now() + wholeLimit),
          abandoned_(abandoned) {}

    TransferOutcome run() {
        std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    &curl_multi_cleanup);
        if (!multi)
            return {CURLE_OUT_OF_MEMORY, false};
        multi_ = multi.get();
        // The callbacks are set before the handle is added, because adding it already makes
        // libcurl ask for a timer.
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &IdleBoundedRunner::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &IdleBoundedRunner::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            return {CURLE_FAILED_INIT, false};
        TransferOutcome outcome = loop();
        // Also detaches a transfer that the loop ended early, before the multi handle is cleaned
        // up.
        curl_multi_remove_handle(multi_, easy_);
        return outcome;
    }

private:
    TransferOutcome loop() {
        // A session that ended while the exchange was being set up sends nothing at all.
        if (abandoned_ && abandoned_())
            return {CURLE_ABORTED_BY_CALLBACK, false, true};
        lastArrival_ = Clock::now();
        act(CURL_SOCKET_TIMEOUT, 0);
        while (running_ > 0) {
            if (abandoned_ && abandoned_())
                return {CURLE_ABORTED_BY_CALLBACK, false, true};
            const auto now = Clock::now();
            if (now >= deadline())
                return {CURLE_OPERATION_TIMEDOUT, true};
            if (!waitAndAct(now))
                return {CURLE_RECV_ERROR, false};
        }
        const CURLcode code = finishedCode();
        return {code, false, code == CURLE_ABORTED_BY_CALLBACK};
    }

    // The earlier of the idle deadline and the end of the whole exchange.
    Clock::time_point deadline() const { return std::min(lastArrival_ + idleLimit_, end_); }

    // One wait bounded by the earlier of our deadline and libcurl's own timer.
    bool waitAndAct(Clock::time_point now) {
        auto due = deadline();
        if (timerDue_)
            due = std::min(due, *timerDue_);
        if (abandoned_)
            due = std::min(due, now + AbandonCheckInterval);
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
        std::vector<WatchedSocket> sockets = watched_;
        if (!network::waitForSockets(sockets, std::chrono::milliseconds(waitMs)))
            return false;
        for (const WatchedSocket& s : sockets) {
            if (s.readable || s.writable || s.failed)
                actOnSocket(s);
        }
        if (timerDue_ && Clock::now() >= *timerDue_) {
            timerDue_.reset();
            act(CURL_SOCKET_TIMEOUT, 0);
        }
        return true;
    }

    void actOnSocket(const WatchedSocket& s) {
        int mask = 0;
        if (s.readable) {
            lastArrival_ = Clock::now();
            mask |= CURL_CSELECT_IN;
        }
        if (s.writable)
            mask |= CURL_CSELECT_OUT;
        if (s.failed)
            mask |= CURL_CSELECT_ERR;
        act(s.socket, mask);
    }

    void act(curl_socket_t socket, int mask) {
        curl_multi_socket_action(multi_, socket, mask, &running_);
    }

    CURLcode finishedCode() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_)
                return msg->data.result;
        }
        return CURLE_RECV_ERROR;
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        auto& watched = static_cast<IdleBoundedRunner*>(self)->watched_;
        std::erase_if(watched, [socket](const WatchedSocket& s) { return s.socket == socket; });
        if (what == CURL_POLL_REMOVE)
            return 0;
        WatchedSocket entry{socket};
        entry.read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        entry.write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        watched.push_back(entry);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto* runner = static_cast<IdleBoundedRunner*>(self);
        // libcurl passes -1 to cancel its timer; 0 makes it due at once.
        if (timeoutMs < 0)
            runner->timerDue_.reset();
        else
            runner->timerDue_ = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }

    CURL* easy_;
    std::chrono::milliseconds idleLimit_;
    Clock::time_point end_;
    const std::function<bool()>& abandoned_;
    CURLM* multi_ = nullptr;
    int running_ = 0;
    std::vector<WatchedSocket> watched_;
    std::optional<Clock::time_point> timerDue_;
    Clock::time_point lastArrival_;
};

} // namespace

TransferOutcome runIdleBounded(CURL* easy, std::chrono::milliseconds idleLimit,
                               std::chrono::milliseconds wholeLimit,
                               const std::function<bool()>& abandoned) {
    return IdleBoundedRunner(easy, idleLimit, wholeLimit, abandoned).run();
}

} // namespace kestal
