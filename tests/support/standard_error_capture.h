#pragma once

#include <QString>
#include <QTemporaryFile>

namespace kestal::test {

// Whatever the process writes on its standard error while this lives, whoever writes it
// (Qt, or a C library with fprintf), goes to a file instead, for text() to read.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QString text() const;

private:
    mutable QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace kestal::test
