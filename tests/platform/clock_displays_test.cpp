/*
 * Checks the platform clock and display listing. The clock must not run backwards, and a sleep
 * must last at least as long as asked. Displays can only be listed once a video system exists;
 * each must then report a positive size and a non-negative refresh rate, and exactly one must be
 * primary.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/headless_video.h"
#include "platform/window.h"

namespace {

TEST(ClockTest, MonotonicAndSleepsAtLeastAsAsked) {
  double start = platform::monotonic_seconds();
  int64_t start_ms = platform::monotonic_milliseconds();
  platform::sleep_milliseconds(0);
  // Zero and negative requests must return promptly enough that the whole run stays under the
  // five-second bound, so only the 15 ms sleep sets the lower limit.
  platform::sleep_milliseconds(-5);
  platform::sleep_milliseconds(15);
  double elapsed = platform::monotonic_seconds() - start;
  EXPECT_GE(elapsed, 0.015);
  EXPECT_LT(elapsed, 5.0);
  EXPECT_GE(platform::monotonic_milliseconds() - start_ms, 15);
}

TEST(DisplayEnumerationTest, AtLeastOneDisplayWithASize) {
  EXPECT_TRUE(platform::enumerate_displays().empty()) << "listed without the video subsystem";
  use_headless_video();
  platform::VideoSystem video;
  ASSERT_TRUE(video.ok()) << video.error();
  pin_loaded_libraries();
  std::vector<platform::DisplayReport> displays = platform::enumerate_displays();
  ASSERT_FALSE(displays.empty());
  int primaries = 0;
  for (const platform::DisplayReport& display : displays) {
    EXPECT_GT(display.bounds.width, 0);
    EXPECT_GT(display.bounds.height, 0);
    EXPECT_GT(display.usable.width, 0);
    EXPECT_GE(display.refresh_hz, 0);
    // The primary flag is summed as a count, so two displays marked primary fail the check just as
    // none would.
    primaries += display.primary;
  }
  EXPECT_EQ(primaries, 1);
}

}  // namespace
