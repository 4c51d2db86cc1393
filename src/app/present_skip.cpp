#include "app/present_skip.h"

#include <algorithm>

namespace {

// Smoothing of the measured times: quick enough to follow a resize within
// a few dozen passes, slow enough that one late pass changes little.
constexpr double kSmoothing = 0.1;
// Drawing every pass is kept while both fit with this much room to spare.
constexpr double kComfort = 0.9;

}  // namespace

bool PresentSkipper::should_present(double work_seconds, double period) {
  work_ = work_ == 0.0 ? work_seconds : work_ + kSmoothing * (work_seconds - work_);
  if (!measured_ || work_ + present_ <= kComfort * period) {
    credit_ = 0.0;
    skipped_in_row_ = 0;
    return true;
  }
  credit_ = std::min(credit_ + std::max(0.0, period - work_), present_);
  if (credit_ >= present_ || skipped_in_row_ >= kMaxSkippedInRow) {
    credit_ = 0.0;
    skipped_in_row_ = 0;
    return true;
  }
  skipped_in_row_ += 1;
  return false;
}

void PresentSkipper::presented(double seconds) {
  present_ = !measured_ ? seconds : present_ + kSmoothing * (seconds - present_);
  measured_ = true;
}

void PresentSkipper::reset() { *this = PresentSkipper{}; }
