#include "service/work_meter.h"

namespace kestal {
namespace {
// The innermost measured work of this thread; its clock stops while work nested in it runs.
thread_local MeasuredWork* innermost = nullptr;
} // namespace

std::optional<Work> MeasuredWork::Innermost() noexcept {
    if (innermost == nullptr)
        return std::nullopt;
    return innermost->work_;
}

void MeasuredWork::Begin() noexcept {
    start_ = resumed_ = std::chrono::steady_clock::now();
    outer_ = innermost;
    innermost = this;
    if (outer_ != nullptr)
        outer_->spent_ += start_ - outer_->resumed_;
}

void MeasuredWork::End() noexcept {
    const auto end = std::chrono::steady_clock::now();
    spent_ += end - resumed_;
    innermost = outer_;
    if (outer_ != nullptr)
        outer_->resumed_ = end;
    meter_->Add(work_, start_, end, spent_);
}

} // namespace kestal
