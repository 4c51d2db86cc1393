/*
 * Counts button flips within windows of at least kNoiseWindowMs. A window is closed by the first
 * poll after it ends, and that poll either flags the device or, while it is flagged, counts whole
 * quiet windows toward trust.
 */
#include "devices/noise_guard.h"

#include <bit>

bool NoiseGuard::observe(uint64_t raw_buttons, int64_t now_ms) {
  if (!started_) {
    started_ = true;
    previous_ = raw_buttons;
    window_start_ = now_ms;
  }
  bool trusted_again = false;
  const uint64_t changed = raw_buttons ^ previous_;
  previous_ = raw_buttons;
  transitions_ += std::popcount(changed);
  changed_ |= changed;
  if (now_ms - window_start_ >= kNoiseWindowMs) {
    if (transitions_ > kNoisyTransitions && std::popcount(changed_) > kNoisyButtons) {
      noisy_ = true;
      quiet_seconds_ = 0;
    } else if (noisy_) {
      // Any flip in a window restarts the quiet count.
      if (transitions_ > 0) {
        quiet_seconds_ = 0;
      } else if (++quiet_seconds_ >= kQuietSecondsToTrust) {
        noisy_ = false;
        trusted_again = true;
      }
    }
    transitions_ = 0;
    changed_ = 0;
    window_start_ = now_ms;
  }
  return trusted_again;
}

void NoiseGuard::reset() { *this = NoiseGuard(); }
