// Prints figures, asserts nothing: requests per second of ProxyHttpGetURL against bare
// libcurl loops doing the same GET (with our head and with libcurl's own), and the time to read
// every key of a large key/value answer with KeyValueIndex and with ExtractValue.
#include "service/text/key_value.h"
#include "service/transport/http_transport.h"
#include "support/fake_http_server.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

using namespace kestal;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall time of one call in seconds; negative when it failed.
double timeOne(const std::function<bool()>& request) {
    const auto start = Clock::now();
    // The request runs in the condition, so the clock is read again only once it has finished.
    return request() ? secondsSince(start) : -1;
}

// Works on a copy, so the caller's order is kept. The list must not be empty; with an even count
// the upper of the two middle values is taken, index 1500 of 3000.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// libcurl treats a return value other than the number of bytes offered as a write error and aborts
// the transfer.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The same GET with a fresh easy handle and curl_easy_perform; `headers` empty: libcurl's
// own minimal head.
bool bareCurlGet(const std::string& url, const std::vector<std::string>& headers) {
    CURL* easy = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& line : headers)
        list = curl_slist_append(list, line.c_str());
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // An empty string, unlike an unset option, also overrides a proxy named in the environment,
    // which would otherwise stand between the loop and the local server.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    // The list is not copied by libcurl, so it is freed only after the handle. Null, from empty
    // `headers`, leaves the default head.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    // An empty body counts as a failure, the same test that the ProxyHttpGetURL loop applies.
    const bool ok = curl_easy_perform(easy) == CURLE_OK && !body.empty();
    curl_easy_cleanup(easy);
    curl_slist_free_all(list);
    return ok;
}

struct Loop {
    const char* name;
    std::function<bool()> request;
    // One entry per timed request, in the order sent; a negative one marks a failure.
    std::vector<double> seconds = {};
};

void benchTransport() {
    test::FakeHttpServer server;
    server.setHandler([](const test::RecordedRequest&) {
        return test::Reply{200, "Statut:OK\r\n"};
    });
    const std::string url = server.url("/button");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    // A custom line replaces libcurl's own header of that name, and "Accept:" with nothing after
    // the colon removes it.
    const std::vector<std::string> sameHead = {host,
                                               "Keep-Alive: 300",
                                               "Connection: keep-alive",
                                               "User-Agent: Mozilla/4.0 (compatible; Synapse)",
                                               "User-Agent: Desktop Kestal",
                                               "Cache-Control: no-cache",
                                               "Accept:"};
    const TransportOptions options;
    // The order matters: the first loop is the one the others are compared with, and resultNames
    // is matched by position. The lambdas hold references to the locals above, which must outlive
    // this list.
    std::vector<Loop> loops = {
        {"ProxyHttpGetURL",
         [&] {
             std::string response;
             std::int32_t start = 0;
             return ProxyHttpGetURL(options, url, "", response, start) && !response.empty();
         }},
        {"bare loop, same head", [&] { return bareCurlGet(url + "?", sameHead); }},
        {"bare loop, libcurl's head", [&] { return bareCurlGet(url + "?", {}); }},
    };
    constexpr int count = 3000;
    // These times are thrown away, so one-time costs stay out of the figures.
    for (int i = 0; i < 50; ++i) { // warm-up; the first call also runs curl_global_init
        for (Loop& loop : loops)
            timeOne(loop.request);
    }
    // The loops take turns request by request, so that a busy neighbour on the shared
    // machine weighs on all alike; medians keep its bursts out of the comparison.
    for (int i = 0; i < count; ++i) {
        for (Loop& loop : loops)
            loop.seconds.push_back(timeOne(loop.request));
    }
    std::printf("transport: %d GETs per loop on 127.0.0.1, taking turns, fresh connection each\n",
                count);
    const double oursRate = 1 / median(loops.front().seconds);
    // Null for the first loop, whose ratio to itself is 1.00 and needs no result line.
    const char* const resultNames[] = {nullptr, "transport_same_head", "transport_libcurl_head"};
    std::size_t index = 0;
    for (const Loop& loop : loops) {
        const char* const resultName = resultNames[index++];
        // One failure withdraws the whole loop, because its -1 would distort both the median and
        // the sum.
        if (std::any_of(loop.seconds.begin(), loop.seconds.end(), [](double t) { return t < 0; })) {
            std::printf("  %-26s a request failed\n", loop.name);
            continue;
        }
        // A median of 0.0002 s gives 5000 requests/s. The overall rate divides by the total time
        // instead, so slow bursts pull it down. A final ratio of 0.95 means that ours reaches 95 %
        // of this loop's rate.
        const double rate = 1 / median(loop.seconds);
        const double overall =
            count / std::accumulate(loop.seconds.begin(), loop.seconds.end(), 0.0);
        std::printf("  %-26s %6.0f requests/s at the median (%5.0f overall), ours / this %.2f\n",
                    loop.name, rate, overall, oursRate / rate);
        if (resultName != nullptr)
            std::printf("result %s %.2f\n", resultName, oursRate / rate);
    }
    std::printf("  target: ours / bare >= 0.90\n");
}

void benchKeyValue() {
    constexpr int keys = 50'000;
    std::string answer;
    std::vector<std::string> names;
    for (int i = 0; i < keys; ++i) {
        names.push_back("Cle" + std::to_string(i));
        answer += names.back() + ": valeur numero " + std::to_string(i) + "\r\n";
    }
    // Split once, outside the timings: ExtractValue's figure leaves this cost out, while
    // KeyValueIndex starts from the raw text and its build time includes all its preparation.
    const Lines lines = splitLines(answer);

    // Best of a few runs: the figure is the reader's cost, not a busy neighbour's.
    double build = 1e9;
    // The two minima are kept apart and may come from different runs, so their sum can be lower
    // than any single run's total.
    double reads = 1e9;
    std::size_t found = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        const KeyValueIndex index(answer);
        build = std::min(build, secondsSince(start));
        start = Clock::now();
        found = 0;
        // "-1" is taken as the mark of a missing key. Counting the hits checks the lookups and
        // also puts their results to use.
        for (const std::string& name : names)
            found += index.value(name) != "-1";
        reads = std::min(reads, secondsSince(start));
    }

    // Every 250th key is read (50 000 / 200), from 0 to 49 750, so that keys from the whole length
    // of the answer weigh in the average.
    constexpr int sample = 200;
    const auto start = Clock::now();
    std::size_t sampledFound = 0;
    for (int i = 0; i < sample; ++i)
        sampledFound +=
            ExtractValue(lines, names[static_cast<std::size_t>(i * (keys / sample))]) != "-1";
    // Seconds per key. At 0.0002 s each, the 50 000 reads are printed as 10000 ms.
    const double perKey = secondsSince(start) / sample;

    std::printf("key/value: %d-line answer, every key read once (%zu of %d found)\n", keys, found,
                keys);
    std::printf("  KeyValueIndex: build %.1f ms + %d reads %.1f ms = %.1f ms   (target < 50 ms)\n",
                build * 1000, keys, reads * 1000, (build + reads) * 1000);
    std::printf("result keyvalue_ms %.1f\n", (build + reads) * 1000);
    std::printf("  ExtractValue, %d reads: %.0f ms, extrapolated from %d sampled keys (%.3f ms "
                "each, %zu found)\n",
                keys, perKey * keys * 1000, sample, perKey * 1000, sampledFound);
}

} // namespace

int main(int argc, char* argv[]) {
    // The transport finds its network module beside the program through the application object.
    const QCoreApplication app(argc, argv);
    benchTransport();
    benchKeyValue();
    return 0;
}
