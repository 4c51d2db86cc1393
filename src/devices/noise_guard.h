#pragma once
// Some controllers, reached the generic way, report a stream of random
// button presses. This watches one device's button transitions per second
// and flags it while it behaves that way, until it has been quiet for three
// seconds.

#include <cstdint>

constexpr int kNoisyTransitions = 59;  // more than this many in one second...
constexpr int kNoisyButtons = 5;       // ...over more than this many buttons
constexpr int kQuietSecondsToTrust = 3;
constexpr int64_t kNoiseWindowMs = 1000;

class NoiseGuard {
 public:
  // Feeds one poll's raw buttons at `now_ms`. Returns true on the poll that
  // trusts the device again: its buttons are then a fresh baseline and
  // nothing in them counts as a new press.
  bool observe(uint64_t raw_buttons, int64_t now_ms);
  bool noisy() const { return noisy_; }
  void reset();

 private:
  bool started_ = false;
  uint64_t previous_ = 0;
  int transitions_ = 0;
  uint64_t changed_ = 0;
  int64_t window_start_ = 0;
  bool noisy_ = false;
  int quiet_seconds_ = 0;
};
