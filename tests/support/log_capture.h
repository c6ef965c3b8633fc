#pragma once

#include <QStringList>
#include <QtGlobal>

namespace kestal::test {

// Turns the program's log on (every kestal category) and keeps its lines, from any thread,
// for as long as it lives; one at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "category: message", in the order they came.
    QStringList lines() const;
    // The lines of one category, without it.
    QStringList linesOf(const char* category) const;

private:
    QtMessageHandler previous_;
};

} // namespace kestal::test
