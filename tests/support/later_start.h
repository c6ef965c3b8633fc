#pragma once

#include "desktop/single_instance.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace kestal::test {

// A later start of the program in `folder`, as a second process would make it. It blocks
// while it waits for the running copy's answer, so it runs on a thread of its own while this
// one serves the window's events; nothing when it has not ended within 20 s.
inline std::optional<SingleInstance::Start>
laterStart(const std::string& folder, const ActivationRequest& request = {},
           std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    SingleInstance::Start result{};
    std::atomic<bool> done{false};
    std::thread later([&] {
        SingleInstance instance(folder);
        result = instance.start(request, patience);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
    later.join();
    if (!finished)
        return std::nullopt;
    return result;
}

} // namespace kestal::test
