#include "service/update/version_check.h"

#include "service/worker/off_main_thread.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <utility>

namespace kestal {
namespace {

// Shared by the exchange's thread, the bound's timer and `done`: whichever of the last two
// comes first reports, and the exchange's thread sees that it was given up.
struct Question {
    std::function<void(const VersionAnswer&)> done;
    std::string body;
    std::int32_t startTime = 0;
    std::atomic<bool> givenUp{false};
    bool reported = false; // main thread only

    void report(const VersionAnswer& answer) {
        if (std::exchange(reported, true))
            return;
        givenUp = true;
        done(answer);
    }
};

} // namespace

void askVersionService(QObject* context, TransportOptions options, std::string url,
                       std::function<void(const VersionAnswer&)> done) {
    auto question = std::make_shared<Question>();
    question->done = std::move(done);
    options.exchangeLimit = options.readTimeout;
    options.label = {"version", "version check"};
    options.abandoned = [question] { return question->givenUp.load(); };
    const auto bound = options.readTimeout;
    runOffMainThread(
        context,
        [question, options = std::move(options), url = std::move(url)] {
            ProxyHttpGetURL(options, url, std::string(), question->body, question->startTime);
        },
        [question] {
            question->report({question->body, question->startTime});
        });
    QTimer::singleShot(bound, context, [question] { question->report({}); });
}

} // namespace kestal
