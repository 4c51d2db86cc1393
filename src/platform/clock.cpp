/*
 * Wraps std::chrono::steady_clock for readings in seconds and milliseconds, and
 * std::this_thread::sleep_for for pauses.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t monotonic_milliseconds() {
  // duration_cast truncates, so 1.9 ms since the epoch reads as 1.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleep_milliseconds(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
