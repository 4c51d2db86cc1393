/*
 * Drives MainWindow against the headless video backend chosen in SetUp, so windows are created
 * hidden and their size, position, placement and cursor can be read back. Each test opens a window
 * through the fixture, then changes Settings and calls MainWindow methods, checking both the
 * window and what the methods write back into Settings. Sizes that depend on the headless
 * display's work area are derived from the layout helpers rather than written as fixed numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#define QC_HEADLESS_VIDEO_LEAK_HOOKS
#include "platform/headless_video.h"
#include "video/window_layout.h"
#include "video/window_main.h"

namespace {

using platform::Size;

class MainWindowTest : public ::testing::Test {
 protected:
  // Runs before each test, ahead of any window being created.
  void SetUp() override { use_headless_video(); }

  // A failed ASSERT here ends only open, not the calling test, so a test may go on after a failed
  // open.
  void open(Size capture = {}) {
    std::string error;
    ASSERT_TRUE(main_.create(settings_, capture, /*visible=*/false, &error)) << error;
    pin_loaded_libraries();
    ASSERT_FALSE(main_.displays().empty());
  }

  Settings settings_;
  MainWindow main_;
};

// The stored monitor names no listed display, so the window opens on the first entry, and
// remember_display then writes that entry's device name back. The stored scale of 3 is capped by
// the largest scale that fits the work area.
TEST_F(MainWindowTest, OpensHiddenWithTitleAndTheSettingsSize) {
  settings_.widescreen = 2;
  settings_.window_scale = 3;
  settings_.monitor = "a display that is gone";
  open();
  EXPECT_FALSE(main_.window().visible());
  EXPECT_EQ(main_.window().title(), "Quillmoor Collection v1.3.1");
  // The stored scale, held to the largest window that fits the display.
  const platform::Rect& work = main_.displays()[0].work_area;
  const Size client = window_client_size(2, std::min(3, largest_fitting_scale(2, work, {})));
  EXPECT_EQ(main_.window().client_size(), client);
  EXPECT_LE(client.width, work.width);
  EXPECT_LE(client.height, work.height);
  EXPECT_FALSE(main_.fullscreen_now());
  // Centred in the work area, but never starting before its edge.
  platform::Rect expect = centre_in(work, client);
  int x = 0, y = 0;
  main_.window().position(&x, &y);
  int left = 0, top = 0;
  main_.window().frame_extents(&left, &top, nullptr, nullptr);
  // position returns the client origin; subtracting the left and top frame extents gives the outer
  // corner that centre_in placed.
  EXPECT_EQ(x - left, expect.x);
  EXPECT_EQ(y - top, expect.y);
  main_.remember_display(settings_);
  EXPECT_EQ(settings_.monitor, main_.displays()[0].device_name);
}

// A capture size fixes the client area when the window is created, and apply_window_scale leaves
// it alone even at scale 5.
TEST_F(MainWindowTest, CaptureSizeFixesTheClientArea) {
  settings_.window_scale = 5;
  open({640, 360});
  EXPECT_EQ(main_.window().client_size(), (Size{640, 360}));
  main_.apply_window_scale(settings_);
  EXPECT_EQ(main_.window().client_size(), (Size{640, 360}));
}

TEST_F(MainWindowTest, WindowScaleAppliesOnlyWhenWindowed) {
  settings_.widescreen = 0;
  settings_.window_scale = 2;
  open();
  // Mode 0 at scale 2 gives 320 x 2 by 224 x 2.
  EXPECT_EQ(main_.window().client_size(), (Size{640, 448}));
  settings_.window_scale = 3;
  settings_.widescreen = 1;
  main_.apply_window_scale(settings_);
  EXPECT_EQ(main_.window().client_size(),
            window_client_size(1, std::min(3, main_.max_window_scale(settings_))));

  main_.set_fullscreen(true, settings_);
  Size fullscreen_size = main_.window().client_size();
  settings_.window_scale = 1;
  main_.apply_window_scale(settings_);
  // In fullscreen, apply_window_scale leaves the client size unchanged.
  EXPECT_EQ(main_.window().client_size(), fullscreen_size);
}

TEST_F(MainWindowTest, FullscreenRoundTripRestoresThePlacement) {
  settings_.widescreen = 0;
  settings_.window_scale = 2;
  settings_.fullscreen = false;
  open();
  int x = 0, y = 0;
  main_.window().position(&x, &y);
  main_.set_fullscreen(true, settings_);
  EXPECT_TRUE(main_.fullscreen_now());
  EXPECT_TRUE(settings_.fullscreen);
  // Entering fullscreen records the windowed position and client size in saved_placement and sets
  // settings_.fullscreen.
  EXPECT_EQ(main_.saved_placement().client, (platform::Rect{x, y, 640, 448}));
  // A second request in the same state changes nothing.
  main_.set_fullscreen(true, settings_);
  EXPECT_EQ(main_.saved_placement().client, (platform::Rect{x, y, 640, 448}));
  main_.set_fullscreen(false, settings_);
  EXPECT_FALSE(main_.fullscreen_now());
  EXPECT_FALSE(settings_.fullscreen);
  // Leaving fullscreen restores both the size and the position saved on entry.
  EXPECT_EQ(main_.window().client_size(), (Size{640, 448}));
  int back_x = 0, back_y = 0;
  main_.window().position(&back_x, &back_y);
  EXPECT_EQ(back_x, x);
  EXPECT_EQ(back_y, y);
}

// At mode 4 and scale 8 the client is 4288x1792. Moving to display 0 shrinks the outer rectangle
// to the work area, centres it horizontally and stores that display as the monitor.
TEST_F(MainWindowTest, MovingWindowedFitsTheWorkArea) {
  settings_.widescreen = 4;
  settings_.window_scale = 8;  // 4288 x 1792: larger than any test display
  open();
  main_.move_to_display(0, settings_);
  const platform::Rect& work = main_.displays()[0].work_area;
  platform::Rect outer = main_.window().outer_rect();
  EXPECT_LE(outer.width, work.width);
  EXPECT_LE(outer.height, work.height);
  EXPECT_EQ(outer.x, work.x + (work.width - outer.width) / 2);
  EXPECT_EQ(settings_.monitor, main_.displays()[0].device_name);
  // Out of range: nothing happens.
  main_.move_to_display(99, settings_);
  main_.move_to_display(-1, settings_);
  EXPECT_EQ(main_.window().outer_rect(), outer);
}

// A move while in fullscreen rewrites the saved placement, so that leaving fullscreen later lands
// unmaximised inside the new work area.
TEST_F(MainWindowTest, MovingInFullscreenRewritesTheWayBack) {
  settings_.widescreen = 4;
  settings_.window_scale = 8;
  open();
  main_.set_fullscreen(true, settings_);
  main_.move_to_display(0, settings_);
  const platform::Rect& work = main_.displays()[0].work_area;
  const WindowPlacement& saved = main_.saved_placement();
  EXPECT_FALSE(saved.maximized);
  EXPECT_LE(saved.client.width, work.width);
  EXPECT_LE(saved.client.height, work.height);
  EXPECT_GE(saved.client.x, work.x);
  EXPECT_GE(saved.client.y, work.y);
}

TEST_F(MainWindowTest, RefreshRateAndCursor) {
  open();
  double reported = main_.displays()[0].refresh_hz;
  // Without an argument, display_refresh reads the display's rate through refresh_rate_from; a
  // positive argument overrides it.
  EXPECT_DOUBLE_EQ(main_.display_refresh(), refresh_rate_from(static_cast<int>(reported)));
  EXPECT_GE(main_.display_refresh(), 2.0);
  EXPECT_DOUBLE_EQ(main_.display_refresh(144.0), 144.0);
  main_.update_cursor(false);
  EXPECT_FALSE(main_.cursor_shown());
  EXPECT_FALSE(main_.window().cursor_visible());
  main_.update_cursor(true, /*hand=*/true);
  EXPECT_TRUE(main_.cursor_shown());
  EXPECT_TRUE(main_.window().cursor_visible());
}

}  // namespace
