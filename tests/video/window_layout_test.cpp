/*
 * Tests the pure geometry and display-list helpers behind the main window, mostly as tables of
 * cases checked in a loop. window_client_size turns a widescreen mode and scale into a client size
 * unless a capture size fixes it; centre_in and fit_and_centre place an outer size inside a work
 * area. cursor_should_show decides cursor visibility. build_display_list orders, names and labels
 * DisplayReports, and find_display and nearest_display then pick one entry by stored name or by
 * window overlap. refresh_rate_from turns a reported whole-number rate and an override into the
 * rate used.
 */
#include <gtest/gtest.h>

#include "video/displays.h"
#include "video/window_layout.h"

namespace {

using platform::Rect;
using platform::Size;

// Modes 0 to 4 give base widths 320, 360, 400, 448 and 536 at height 224, multiplied by the scale.
// Out-of-range values are clamped: {-1, 0} behaves as {0, 1} and {9, 99} as {4, 8}. A capture size
// replaces the result only when both of its sides are positive.
TEST(WindowLayoutTest, ClientSizeFromWidescreenAndScale) {
  struct Case {
    int widescreen, scale;
    Size capture;
    Size expect;
  };
  const Case cases[] = {
      {0, 1, {}, {320, 224}},        {1, 2, {}, {720, 448}},         {2, 3, {}, {1200, 672}},
      {3, 1, {}, {448, 224}},        {4, 8, {}, {4288, 1792}},       {-1, 0, {}, {320, 224}},
      {9, 99, {}, {4288, 1792}},     {2, 3, {640, 360}, {640, 360}}, {2, 3, {640, 0}, {1200, 672}},
      {2, 3, {0, 360}, {1200, 672}}, {2, 3, {-5, 360}, {1200, 672}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_client_size(c.widescreen, c.scale, c.capture), c.expect)
        << "widescreen " << c.widescreen << " scale " << c.scale;
  }
}

// Centring keeps the size: (1920 - 1216) / 2 = 352 and (1040 - 711) / 2 = 164. On an axis where
// the window is larger than the work area, it starts at the area's edge rather than before it, as
// the 2400x1350 case at 0,0 and the y of 30 show.
TEST(WindowLayoutTest, CentringKeepsTheSizeAndStopsAtTheWorkAreaEdge) {
  struct Case {
    Rect work;
    Size outer;
    Rect expect;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, {1216, 711}, {352, 164, 1216, 711}},
      {{0, 0, 1920, 1080}, {2400, 1350}, {0, 0, 2400, 1350}},
      {{1920, 30, 1280, 994}, {1000, 2000}, {2060, 30, 1000, 2000}},
      {{-1280, 0, 1280, 1024}, {1280, 1024}, {-1280, 0, 1280, 1024}},
  };
  for (const Case& c : cases) EXPECT_EQ(centre_in(c.work, c.outer), c.expect);
}

// Each axis that overflows shrinks to the work area, then the window is centred. 2400 becomes 1920
// at x 0 while y is (1040 - 700) / 2 = 170. A window that already fits keeps its size: x = 1920 +
// (1280 - 800) / 2 = 2160, y = (984 - 600) / 2 = 192.
TEST(WindowLayoutTest, MovingWindowedShrinksPerAxisAndCentres) {
  struct Case {
    Rect work;
    Size outer;
    Rect expect;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, {2400, 700}, {0, 170, 1920, 700}},
      {{1920, 0, 1280, 984}, {1000, 1200}, {2060, 0, 1000, 984}},
      {{1920, 0, 1280, 984}, {800, 600}, {2160, 192, 800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_and_centre(c.work, c.outer), c.expect);
}

// The cursor shows whenever the game is windowed. In fullscreen it shows only in the launcher once
// the mouse is active.
TEST(WindowLayoutTest, CursorShowsWindowedOrInTheLauncherOnceUsed) {
  struct Case {
    bool fullscreen, launcher, mouse_active, shown;
  };
  const Case cases[] = {
      {false, false, false, true}, {false, true, false, true}, {true, false, false, false},
      {true, false, true, false},  {true, true, false, false}, {true, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cursor_should_show(c.fullscreen, c.launcher, c.mouse_active), c.shown)
        << c.fullscreen << c.launcher << c.mouse_active;
  }
}

// The usable area is the bounds less 40 pixels at the bottom, so checks on work_area can tell it
// apart from the bounds.
platform::DisplayReport report(int index, const char* name, Rect bounds, bool primary, int hz = 60) {
  platform::DisplayReport r;
  r.index = index;
  r.name = name;
  r.bounds = bounds;
  r.usable = {bounds.x, bounds.y, bounds.width, bounds.height - 40};
  r.primary = primary;
  r.refresh_hz = hz;
  return r;
}

// The primary display comes first, then the others by left edge, so -1280 comes before 1920.
// Labels give the 1-based position, the name (a blank one becomes "Display"), the size and a
// primary mark. system_index keeps the report index, and work_area comes from the usable area:
// 1024 - 40 = 984.
TEST(DisplayListTest, PrimaryFirstThenLeftToRightWithLabels) {
  std::vector<platform::DisplayReport> reports = {
      report(0, "RIGHT", {1920, 0, 2560, 1440}, false),
      report(1, "", {-1280, 0, 1280, 1024}, false),
      report(2, "MAIN", {0, 0, 1920, 1080}, true),
  };
  std::vector<DisplayInfo> displays = build_display_list(reports);
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(displays[0].label, "1: MAIN (1920x1080) - primary");
  EXPECT_EQ(displays[1].label, "2: Display (1280x1024)");
  EXPECT_EQ(displays[2].label, "3: RIGHT (2560x1440)");
  EXPECT_EQ(displays[0].system_index, 2);
  EXPECT_EQ(displays[1].work_area, (Rect{-1280, 0, 1280, 984}));
}

// Two displays share the left edge 1920 and keep their report order. Repeated names get " #2" and
// " #3" in device_name by list position, while labels keep the plain name; find_display matches on
// device_name.
TEST(DisplayListTest, EqualLeftEdgesKeepTheirOrderAndSameNamesStayApart) {
  std::vector<platform::DisplayReport> reports = {
      report(0, "TWIN", {0, 0, 1920, 1080}, true),
      report(1, "TWIN", {1920, 0, 1920, 1080}, false),
      report(2, "TWIN", {1920, 1080, 1920, 1080}, false),
  };
  std::vector<DisplayInfo> displays = build_display_list(reports);
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(displays[1].system_index, 1);
  EXPECT_EQ(displays[2].system_index, 2);
  EXPECT_EQ(displays[0].device_name, "TWIN");
  EXPECT_EQ(displays[1].device_name, "TWIN #2");
  EXPECT_EQ(displays[2].device_name, "TWIN #3");
  EXPECT_EQ(displays[2].label, "3: TWIN (1920x1080)");
  EXPECT_EQ(find_display(displays, "TWIN #3"), 2);
}

// find_display returns a list position. LEFT is sorted after the primary, so it is 1. An unknown
// or empty name gives 0, the primary's place, and an empty list gives -1.
TEST(DisplayListTest, StoredChoiceFallsBackToPrimary) {
  std::vector<DisplayInfo> displays = build_display_list({
      report(0, "LEFT", {-1920, 0, 1920, 1080}, false),
      report(1, "MAIN", {0, 0, 1920, 1080}, true),
  });
  EXPECT_EQ(find_display(displays, "LEFT"), 1);
  EXPECT_EQ(find_display(displays, "MAIN"), 0);
  EXPECT_EQ(find_display(displays, "GONE"), 0);
  EXPECT_EQ(find_display(displays, ""), 0);
  EXPECT_EQ(find_display({}, "MAIN"), -1);
}

TEST(DisplayListTest, NearestDisplayByOverlapThenDistance) {
  std::vector<DisplayInfo> displays = build_display_list({
      report(0, "MAIN", {0, 0, 1920, 1080}, true),
      report(1, "RIGHT", {1920, 0, 1920, 1080}, false),
  });
  struct Case {
    Rect window;
    int expect;
  };
  // In the second case the overlaps are 420 pixels wide on the first display and 580 on the
  // second. In the third case both are 400, and the tie goes to the earlier display.
  const Case cases[] = {
      {{100, 100, 800, 600}, 0},    // inside the first
      {{1500, 100, 1000, 600}, 1},  // mostly on the second
      {{1520, 100, 800, 600}, 0},   // equal halves: the first found wins
      {{5000, 200, 300, 300}, 1},   // off every display, right of them
      {{-900, -700, 300, 300}, 0},  // off every display, above left
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_display(displays, c.window), c.expect) << c.window.x;
  EXPECT_EQ(nearest_display({}, {0, 0, 10, 10}), -1);
}

// A reported rate of 1 or less reads as 60, and 59 reads as 59.94. A positive override replaces
// the reported rate, while a negative one is ignored.
TEST(DisplayListTest, RefreshRateReading) {
  struct Case {
    int reported;
    double override_hz;
    double expect;
  };
  const Case cases[] = {
      {0, 0, 60.0},  {1, 0, 60.0},       {59, 0, 59.94},  {60, 0, 60.0},  {144, 0, 144.0},
      {-3, 0, 60.0}, {59, 120.0, 120.0}, {0, 59.5, 59.5}, {75, -1, 75.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(refresh_rate_from(c.reported, c.override_hz), c.expect)
        << c.reported << " " << c.override_hz;
  }
}

}  // namespace
