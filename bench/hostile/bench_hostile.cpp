// Prints figures, asserts nothing: the peak resident memory of the client (the real
// program, offscreen, in a process of its own) through a remembered customer's start while
// the fake services, in this process, answer as badly as they can. The peak is read once
// the client has been quiet for two seconds; then the client is stopped.
#include "peak_memory.h"
#include "service/transport/http_transport.h"
#include "support/client_fixture.h"
#include "support/eligibility_answer.h"
#include "support/png_pictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace kestal::test;

namespace {

std::string topicList(const FakeServices& services, int entries, bool iconEach) {
    std::vector<std::string> lines;
    for (int n = 1; n <= entries; ++n)
        lines.push_back(topicLine(numbered("C", n),
                                  services.callbackUrl(numbered("/icons/i", iconEach ? n : 0)),
                                  "Un sujet assez long pour une ligne du menu", 0));
    return eligibleAnswer(lines, "0612345678");
}

using Arrange = void (*)(FakeServices&);

const std::map<std::string, std::pair<const char*, Arrange>> Cases = {
    {"quiet",
     {"a list of 6 topics, small icons (for comparison)",
      [](FakeServices& s) { s.eligibilityAnswer = topicList(s, 6, true); }}},
    {"huge-icons",
     {"1000 topics, each icon declaring 6000 x 6000 pixels",
      [](FakeServices& s) {
          s.eligibilityAnswer = topicList(s, 1000, true);
          const std::string png = withDeclaredSize(pngPicture(33, 30), 6000, 6000);
          s.icon = [png](const RecordedRequest&) { return Reply(200, png); };
      }}},
    {"largest-icons",
     {"1000 topics, each icon a real 256 x 256 picture",
      [](FakeServices& s) {
          s.eligibilityAnswer = topicList(s, 1000, true);
          const std::string png = pngPicture(256, 256);
          s.icon = [png](const RecordedRequest&) { return Reply(200, png); };
      }}},
    {"long-list",
     {"a list of 20 000 topics (refused)",
      [](FakeServices& s) { s.eligibilityAnswer = topicList(s, 20000, false); }}},
    {"large-answers",
     {"every answer 8 MiB (refused past 1 MiB)",
      [](FakeServices& s) {
          s.eligibilityAnswer = std::string(8 * kestal::MaxAnswerBytes, 'x');
          s.versionAnswer = s.eligibilityAnswer;
      }}},
};

// Runs the client through one case; the peak in kB and the requests it sent.
std::pair<long, std::size_t> runCase(Arrange arrange) {
    FakeServices services; // points the environment, hence the client, at the fakes
    arrange(services);
    services.config().rememberCustomer();
    QProcess client;
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(KESTAL_EXE, {});
    if (!client.waitForStarted())
        return {-1, 0};
    std::size_t seen = 0;
    auto lastChange = std::chrono::steady_clock::now();
    long peak = -1;
    while (std::chrono::steady_clock::now() - lastChange < std::chrono::seconds(2) ||
           services.log().size() < 3) {
        QThread::msleep(50);
        peak = std::max(peak, peakRssKbOf(client.processId()));
        if (services.log().size() != seen) {
            seen = services.log().size();
            lastChange = std::chrono::steady_clock::now();
        }
    }
    peak = std::max(peak, peakRssKbOf(client.processId()));
    client.kill();
    client.waitForFinished();
    return {peak, services.log().size()};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of its own: a copy of the client that the user runs meanwhile would
    // otherwise take each start in the benchmark's place.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    std::printf("peak resident memory of the client through a remembered customer's start "
                "(target: under 100 MB whatever the services send)\n");
    for (const auto& [name, description] : Cases) {
        const auto [peakKb, requests] = runCase(description.second);
        std::printf("  %-55s %6.1f MB  (%zu requests)\n", description.first, peakKb / 1024.0,
                    requests);
        std::printf("result hostile_%s %.1f\n", name.c_str(), peakKb / 1024.0);
    }
    return 0;
}
