#include "support/standard_error_capture.h"

#include <cstdio>
#include <unistd.h>

namespace kestal::test {

StandardErrorCapture::StandardErrorCapture() {
    if (!file_.open())
        return;
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

QString StandardErrorCapture::text() const {
    std::fflush(stderr);
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
}

} // namespace kestal::test
