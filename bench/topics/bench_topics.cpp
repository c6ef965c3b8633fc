// Prints figures, asserts nothing: the time to read topic lists of 500 and 1 000 entries and
// to refuse one of 50 000 (the key/value index of the answer, then readTopicList), and the time to
// build the topic menu of 500 entries on the offscreen platform with no icon in the cache.
#include "service/callback/topic_list.h"
#include "service/text/key_value.h"
#include "service/unreadable_answer.h"
#include "support/eligibility_answer.h"
#include "support/temp_config_dir.h"
#include "window/form1.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace kestal;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double median = 0;
    double min = 0;
};

// The machine is shared: the median is the figure, the minimum shows what a quiet moment
// gives.
Timing timeRuns(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(msSince(start));
    }
    return {median(times), *std::min_element(times.begin(), times.end())};
}

// A list shaped like the service's: groups of level 0 and 1 with topics under them, every
// entry with an icon of its own.
std::string topicLine(int n) {
    const std::string icon = "http://127.0.0.1:81/icons/topic" + std::to_string(n);
    const std::string title = "Sujet num\xC3\xA9ro " + std::to_string(n);
    switch (n % 10) {
    case 1:
        return icon + ";" + title + ";0";
    case 5:
        return icon + ";;" + title + ";1";
    // The code is appended: GCC 12 at -O3 takes an insert in front for an overlapping copy.
    case 0:
        return std::string("C").append(std::to_string(n)) + ";" + icon + ";" + title + ";0";
    default:
        return std::string("C").append(std::to_string(n)) + ";" + icon + ";" + title +
               (n % 10 < 5 ? ";1" : ";2");
    }
}

std::string eligibilityAnswer(int entries) {
    std::vector<std::string> lines;
    for (int n = 1; n <= entries; ++n)
        lines.push_back(topicLine(n));
    return kestal::test::eligibleAnswer(lines, "+33123456789");
}

void benchReading() {
    std::printf(
        "topic list: readTopicList over the answer's key/value index, icons cached; medians\n");
    // Lists past MaxTopicEntries are refused; timing them shows what a refusal costs.
    for (int entries : {500, MaxTopicEntries, 50000}) {
        const std::string text = eligibilityAnswer(entries);
        const int runs = entries >= 50000 ? 5 : 11;
        const Timing index = timeRuns(runs, [&] { KeyValueIndex built(text); });
        const KeyValueIndex built(text);
        std::size_t read = 0;
        const Timing list = timeRuns(runs, [&] {
            LevelGroups groups{};
            try {
                read = readTopicList(built, groups).size();
            } catch (const UnreadableAnswer&) {
                read = 0;
            }
        });
        std::printf("  %6d entries (%zu read): readTopicList %6.1f ms (min %6.1f), %.2f us per "
                    "entry; index of the answer %6.1f ms (min %6.1f)\n",
                    entries, read, list.median, list.min, 1000.0 * list.median / entries,
                    index.median, index.min);
        if (entries < 50000)
            std::printf("result topics_%d_us_per_entry %.2f\n", entries,
                        1000.0 * list.median / entries);
        else
            std::printf("result topics_%d_ms %.1f\n", entries, list.median + index.median);
    }
    std::printf("  target: 50 000 entries (refused as unreadable) under 100 ms, growing "
                "linearly\n");
}

std::vector<TopicEntry> topics(int entries) {
    const KeyValueIndex index(eligibilityAnswer(entries));
    LevelGroups groups{};
    return readTopicList(index, groups);
}

void benchMenu() {
    constexpr int entries = 500;
    const std::vector<TopicEntry> list = topics(entries);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        test::TempConfigDir config; // no icon in the cache
        TForm1 form;
        form.show();
        QApplication::processEvents();
        const auto start = Clock::now();
        form.BuildCompetenceMenu(list);
        times.push_back(msSince(start));
    }
    std::printf("topic menu: BuildCompetenceMenu of %d entries, icons missing, shown window\n",
                entries);
    std::printf("  median %.0f ms (min %.0f, max %.0f over %zu runs), icon animation included\n",
                median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size());
    std::printf("result menu_%d_ms %.0f\n", entries, median(times));
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchReading();
    benchMenu();
    return 0;
}
