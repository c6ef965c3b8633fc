#include "service/work_meter.h"

namespace kestal {
namespace {
// The innermost measured work of this thread; its clock stops while work nested in it runs.
thread_local MeasuredWork* innermostWork = nullptr;
} // namespace

std::optional<Work> MeasuredWork::innermost() noexcept {
    if (innermostWork == nullptr)
        return std::nullopt;
    return innermostWork->work_;
}

void MeasuredWork::begin() noexcept {
    start_ = resumed_ = std::chrono::steady_clock::now();
    outer_ = innermostWork;
    innermostWork = this;
    if (outer_ != nullptr)
        outer_->spent_ += start_ - outer_->resumed_;
}

void MeasuredWork::end() noexcept {
    const auto end = std::chrono::steady_clock::now();
    spent_ += end - resumed_;
    innermostWork = outer_;
    if (outer_ != nullptr)
        outer_->resumed_ = end;
    meter_->add(work_, start_, end, spent_);
}

} // namespace kestal
