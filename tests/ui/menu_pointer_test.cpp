/*
 * Drives a Menu with pointer input. Each test opens the shared sample page and lays out a fixed
 * panel with set_geometry. It then passes one tap or wheel UiInput through update and checks
 * whether the menu stayed open, which row is selected and what the rows wrote into the shared
 * RowState. The cases expect a tap's y, together with row_height and the page's scroll, to pick
 * the row, and its x to pick the part of a value row it lands in.
 */
#include <gtest/gtest.h>

#include "ui/menu_fixture.h"

namespace {

// tap_x and tap_y are ints, so a fractional coordinate is truncated before it reaches the menu.
UiInput tap_at(float x, float y) {
  UiInput in;
  in.tap = true;
  in.tap_x = int(x);
  in.tap_y = int(y);
  return in;
}

UiInput wheel_by(float notches) {
  UiInput in;
  in.wheel = notches;
  return in;
}

// A panel 400 wide at (100, 50), rows 20 high from y = 100 to 300 (ten rows).
void set_geometry(Menu& menu) {
  menu.panel_rect = {100, 50, 400, 300};
  menu.list_top = 100;
  menu.list_bottom = 300;
  menu.row_height = 20;
}

// Vertical centre of an unscrolled row: row 3 gives 100 + 60 + 10 = 170, halfway down its 160 to
// 180 band.
float row_y(int row) { return 100 + 20 * float(row) + 10; }

struct TapCase {
  const char* name;
  float x, y;
  float scroll;
  bool open;
  int32_t selected;
  bool flag;
  int32_t choice;
  int32_t level;
  std::vector<std::string> log;
};

TEST(MenuPointer, TapTable) {
  // Sample rows: 0 header, 1 Go, 2 toggle, 3 choice, 4 slider (5, step 3),
  // 5 disabled, 6 info, 7 key, 8 pad key. The value area starts at x = 320
  // (55 %), its right part at x = 410 (77.5 %).
  const TapCase cases[] = {
      {"outside pops", 50, 60, 0, false, 1, false, 0, 5, {}},
      {"below the panel pops", 300, 350, 0, false, 1, false, 0, 5, {}},
      {"title area does nothing", 300, 80, 0, true, 1, false, 0, 5, {}},
      {"footer does nothing", 300, 300, 0, true, 1, false, 0, 5, {}},
      {"action runs", 150, row_y(1), 0, true, 1, false, 0, 5, {"go"}},
      {"toggle flips", 450, row_y(2), 0, true, 2, true, 0, 5, {}},
      {"choice label steps forward", 150, row_y(3), 0, true, 3, false, 1, 5, {}},
      {"choice middle steps back", 330, row_y(3), 0, true, 3, false, 2, 5, {}},
      {"choice right steps forward", 420, row_y(3), 0, true, 3, false, 1, 5, {}},
      {"slider label only selects", 150, row_y(4), 0, true, 4, false, 0, 5, {}},
      {"slider band 55-77.5 % steps down", 320, row_y(4), 0, true, 4, false, 0, 2, {}},
      {"slider just before 77.5 %", 409, row_y(4), 0, true, 4, false, 0, 2, {}},
      {"slider right 22.5 % steps up", 410, row_y(4), 0, true, 4, false, 0, 8, {}},
      {"header ignored", 150, row_y(0), 0, true, 1, false, 0, 5, {}},
      {"disabled ignored", 150, row_y(5), 0, true, 1, false, 0, 5, {}},
      {"info ignored", 150, row_y(6), 0, true, 1, false, 0, 5, {}},
      {"past the last row", 150, row_y(9), 0, true, 1, false, 0, 5, {}},
      {"scrolled list", 150, row_y(0), 1, true, 1, false, 0, 5, {"go"}},
      {"fractional scroll", 150, 100 + 15, 1.5f, true, 2, true, 0, 5, {}},
  };
  // Each case starts from a fresh page and state, so no tap carries over. In the scrolled cases
  // the hit row is (y - 100) / 20 + scroll: y = 110 with scroll 1 gives 1.5, row 1, the Go action;
  // y = 115 with scroll 1.5 gives 2.25, row 2, the toggle.
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<RowState>();
    Menu menu;
    menu.open(sample_page(state));
    set_geometry(menu);
    menu.pages.back().scroll = c.scroll;
    menu.update(tap_at(c.x, c.y));
    EXPECT_EQ(menu.is_open(), c.open);
    // A tap outside the panel closes the menu, so the selection is checked only while a page
    // remains.
    if (menu.is_open()) {
      EXPECT_EQ(menu.pages.back().selected, c.selected);
    }
    EXPECT_EQ(state->flag, c.flag);
    EXPECT_EQ(state->choice, c.choice);
    EXPECT_EQ(state->level, c.level);
    EXPECT_EQ(state->log, c.log);
  }
}

TEST(MenuPointer, TapOnAKeyRowStartsCapturing) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  set_geometry(menu);
  menu.update(tap_at(150, row_y(7)));
  EXPECT_EQ(menu.pages.back().selected, 7);
  EXPECT_TRUE(menu.capturing);
}

TEST(MenuPointer, TapTakesTheTickFromTheKeys) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  set_geometry(menu);
  // Down and back ride along with a tap on the title area; the menu staying open on row 1 shows
  // that neither key was handled in that tick.
  UiInput in = tap_at(300, 80);  // a tap that does nothing
  in.down = true;
  in.back = true;
  menu.update(in);
  EXPECT_TRUE(menu.is_open());
  EXPECT_EQ(menu.pages.back().selected, 1);
}

TEST(MenuPointer, NoRowsWithoutGeometry) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  set_geometry(menu);
  // With a zero row height no tap maps to a row, so tapping where row 1 would lie runs no action.
  menu.row_height = 0;
  menu.update(tap_at(150, row_y(1)));
  EXPECT_TRUE(menu.is_open());
  EXPECT_TRUE(state->log.empty());
}

TEST(MenuPointer, WheelScrollsFreelyUntilTheKeysMove) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  set_geometry(menu);
  // One notch moves three rows and half a notch one and a half, so the scroll is left fractional,
  // not snapped to a row.
  menu.update(wheel_by(1));
  EXPECT_TRUE(menu.pages.back().free_scroll);
  EXPECT_FLOAT_EQ(menu.pages.back().scroll, 3);
  menu.update(wheel_by(-0.5f));
  EXPECT_FLOAT_EQ(menu.pages.back().scroll, 1.5f);
  // The wheel does not take the tick: a confirm in the same tick still acts.
  UiInput in = wheel_by(1);
  in.confirm = true;
  menu.update(in);
  EXPECT_EQ(state->log.size(), 1u);
  // A Right keeps free scrolling; only the Down, which moves the selection, ends it.
  run_ticks(menu, "R");
  EXPECT_TRUE(menu.pages.back().free_scroll);
  run_ticks(menu, "D");
  EXPECT_FALSE(menu.pages.back().free_scroll);
}

}  // namespace
