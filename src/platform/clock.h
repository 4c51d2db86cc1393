#pragma once
// Time for pacing: a monotonic clock and a sleep that is good to about a
// millisecond (Linux needs no timer-resolution request for that).

#include <cstdint>

namespace platform {

// Seconds since an arbitrary fixed point; never goes backwards.
double monotonic_seconds();
// Milliseconds since an arbitrary fixed point; for retry times.
int64_t monotonic_milliseconds();
// Sleeps about `milliseconds` (nothing for 0 or less).
void sleep_milliseconds(int milliseconds);

}  // namespace platform
