#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_layout.h"

namespace {

// Ten pixels a character, the ellipsis too.
float measure(std::string_view text) {
  float width = 0;
  for (unsigned char c : text) width += (c & 0xC0) == 0x80 ? 0 : 10;
  return width;
}

TEST(MenuLayout, PanelSizeFollowsTheNarrowerLimit) {
  struct Case {
    float w, h;
    bool wide;
    float panel_width;
  };
  const Case cases[] = {
      {1280, 720, false, 793.6f},  // 0.62 W is narrower than 1.15 H
      {1280, 720, true, 998.4f},   // 0.78 W
      {1920, 720, false, 828.0f},  // 1.15 H
      {1920, 720, true, 1044.0f},  // 1.45 H
      {640, 480, false, 396.8f},
  };
  for (const Case& c : cases) {
    const MenuFrame f = menu_frame(c.w, c.h, c.wide);
    EXPECT_NEAR(f.panel.w, c.panel_width, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(f.panel.h, 0.84f * c.h, 0.01f);
    EXPECT_NEAR(f.panel.x, (c.w - c.panel_width) / 2, 0.01f);
    EXPECT_NEAR(f.panel.y, 0.08f * c.h, 0.01f);
    EXPECT_NEAR(f.pad, 0.035f * c.h, 0.001f);
    EXPECT_NEAR(f.text_x, f.panel.x + f.pad, 0.001f);
    EXPECT_NEAR(f.text_right, f.panel.x + f.panel.w - f.pad, 0.001f);
  }
}

TEST(MenuLayout, ListGeometryFromTheHeading) {
  // 1000 x 600: panel y 48, p 21; line heights 20, 28, 40.
  const MenuFrame f = menu_frame(1000, 600, false);
  const MenuTextHeights text{20, 28, 40};
  struct Case {
    MenuHeading heading;
    float top;
  };
  const float base = 48 + 0.8f * 21 + 40 + 0.35f * 21 + 0.45f * 21;
  const Case cases[] = {
      {{false, false, true}, base},
      {{true, false, true}, base + 24},       // breadcrumb: 1.2 h0 in Theatre
      {{true, false, false}, base + 20},      // 1.0 h0 in Classic
      {{true, true, false}, base + 20 + 20},  // and the subtitle's h0
  };
  for (const Case& c : cases) {
    const MenuListGeometry g = menu_list_geometry(f, 600, text, c.heading);
    EXPECT_NEAR(g.top, c.top, 0.01f);
    EXPECT_NEAR(g.footer_y, 48 + 504 - 64, 0.01f);
    EXPECT_NEAR(g.bottom, 48 + 504 - 64 - 10.5f, 0.01f);
    EXPECT_NEAR(g.row_height, 36.96f, 0.01f);
    EXPECT_EQ(g.visible, int((g.bottom - g.top) / g.row_height));
  }
  // A list with no room still shows one row.
  const MenuListGeometry tiny = menu_list_geometry(menu_frame(100, 60, false), 60, {20, 28, 40}, {});
  EXPECT_EQ(tiny.visible, 1);
}

TEST(MenuLayout, ScrollTargetKeepsTheSelectionInView) {
  struct Case {
    float scroll;
    int selected, last_selectable, rows, visible;
    float target;
  };
  const Case cases[] = {
      {0, 1, 19, 20, 8, 0},                            // near the top: no scroll
      {0, 6, 19, 20, 8, 0},                            // one row of margin at the bottom: 6 <= 0 + 8 - 2
      {0, 7, 19, 20, 8, 1},                            // the margin pushes the view
      {5, 5, 19, 20, 8, 4},                            // one row above stays in view
      {5, 0, 19, 20, 8, 0},   {0, 18, 19, 20, 8, 12},  // clamped to rows - visible
      {0, 19, 19, 20, 8, 12}, {0, 10, 10, 14, 8, 6},   // the last selectable row pulls the rows after it in
      {3, -1, -1, 20, 8, 0},                           // nothing selected
      {9, 3, 5, 5, 8, 0},                              // everything fits
      {0, 4, 9, 10, 1, 4},                             // one visible row: the selection itself
      {0, 4, 9, 10, 2, 4},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(menu_scroll_target(c.scroll, c.selected, c.last_selectable, c.rows, c.visible), c.target)
        << "selected " << c.selected << " visible " << c.visible;
  }
}

TEST(MenuLayout, ScrollGlidesThenSnaps) {
  float scroll = 0;
  scroll = menu_scroll_step(scroll, 10);
  EXPECT_FLOAT_EQ(scroll, 3.5f);
  int frames = 1;
  while (scroll != 10 && frames < 100) {
    scroll = menu_scroll_step(scroll, 10);
    ++frames;
  }
  EXPECT_EQ(scroll, 10);
  EXPECT_LT(frames, 20);
  EXPECT_FLOAT_EQ(menu_scroll_clamp(-2, 20, 8), 0);
  EXPECT_FLOAT_EQ(menu_scroll_clamp(30, 20, 8), 12);
  EXPECT_FLOAT_EQ(menu_scroll_clamp(3, 5, 8), 0);
}

TEST(MenuLayout, NoticeBoxes) {
  // 800 x 600, text 100 wide, line height 20: h = 30, box width 130.
  struct Case {
    int index, count;
    bool menu_layout;
    RectF box;
  };
  const Case cases[] = {
      {2, 3, true, {335, 564, 130, 30}},  // newest at the bottom
      {1, 3, true, {335, 564 - 34.5f, 130, 30}}, {0, 3, true, {335, 564 - 69, 130, 30}},
      {0, 2, false, {646, 36, 130, 30}},  // oldest at the top, right edge 0.04 H in
      {1, 2, false, {646, 36 + 34.5f, 130, 30}},
  };
  for (const Case& c : cases) {
    const RectF b = notice_box(800, 600, 100, 20, c.index, c.count, c.menu_layout);
    EXPECT_NEAR(b.x, c.box.x, 0.01f) << c.index;
    EXPECT_NEAR(b.y, c.box.y, 0.01f) << c.index;
    EXPECT_NEAR(b.w, c.box.w, 0.01f);
    EXPECT_NEAR(b.h, c.box.h, 0.01f);
  }
  EXPECT_NEAR(800 - (646 + 130), 0.04f * 600, 0.01f);

  // The stacked boxes agree with the single ones for one-line notices.
  for (bool menu_layout : {true, false}) {
    const std::vector<RectF> boxes = notice_boxes(800, 600, {100, 100, 100}, {1, 1, 1}, 20, menu_layout);
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const RectF one = notice_box(800, 600, 100, 20, i, 3, menu_layout);
      EXPECT_NEAR(boxes[size_t(i)].x, one.x, 0.01f);
      EXPECT_NEAR(boxes[size_t(i)].y, one.y, 0.01f);
      EXPECT_NEAR(boxes[size_t(i)].h, one.h, 0.01f);
    }
  }
}

TEST(MenuLayout, LongNoticesWrapAndStayInsideTheWindow) {
  // A three-line notice is two line heights taller; the one above it moves up by as much.
  const std::vector<RectF> menu = notice_boxes(800, 600, {300, 700}, {1, 3}, 20, true);
  EXPECT_NEAR(menu[1].h, 70, 0.01f);
  EXPECT_NEAR(menu[1].y + menu[1].h, 594, 0.01f);
  EXPECT_NEAR(menu[0].y + menu[0].h, menu[1].y - 4.5f, 0.01f);
  // Text wider than the window allows is held to the room: never past either edge.
  for (bool menu_layout : {true, false}) {
    for (const RectF& box : notice_boxes(800, 600, {5000, 100}, {1, 1}, 20, menu_layout)) {
      EXPECT_GE(box.x, 0) << menu_layout;
      EXPECT_LE(box.x + box.w, 800) << menu_layout;
    }
  }
  EXPECT_NEAR(notice_text_room(800, 600), 716, 0.01f);
}

TEST(MenuLayout, WrapBreaksAtSpacesWithinTheRoom) {
  // Ten pixels a character.
  auto measure = [](std::string_view text) { return 10.0f * float(text.size()); };
  struct Case {
    const char* text;
    float room;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short line", 200, {"short line"}},
      {"one two three four", 100, {"one two", "three four"}},
      {"one two three four", 60, {"one", "two", "three", "four"}},
      {"unbreakablewordhere and", 50, {"unbreakablewordhere", "and"}},
      {"  spaced   out  ", 200, {"spaced out"}},
      {"", 100, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.room, measure), c.lines) << c.text;
}

TEST(MenuLayout, LongLinesShrinkAFifthAtMostThenAreCut) {
  struct Case {
    const char* text;
    float room;
    const char* fitted;
    float scale;
  };
  const Case cases[] = {
      {"Play Other ROM", 140, "Play Other ROM", 1.0f},          // fits
      {"Play Other ROM", 120, "Play Other ROM", 120 / 140.0f},  // shrinks
      {"Play Other ROM", 112, "Play Other ROM", 0.8f},          // exactly the smallest size
      {"Play Other ROM", 100, "Play Other…", 0.8f},  // 11 characters at 8 px, no space before "…"
      {"Play Other ROM", 48, "Play…", 0.8f},
      {"Play Other ROM", 5, "…", 0.8f},                          // not even one character
      {"Gloamhold – Zürich.bin", 120, "Gloamhold – Zü…", 0.8f},  // cut between whole characters
      {"", 0, "", 1.0f},
  };
  for (const Case& c : cases) {
    const FittedLine line = fit_line(c.text, c.room, measure);
    EXPECT_EQ(line.text, c.fitted) << c.text << " in " << c.room;
    EXPECT_FLOAT_EQ(line.scale, c.scale) << c.text << " in " << c.room;
    if (line.text != "…") {
      EXPECT_LE(measure(line.text) * line.scale, c.room + 1e-3f) << c.text;
    }
  }
}

// Help texts: wrapped at full size first; shrunk (never below 80 %) only
// when two full-size lines are not enough; cut with "…" when even the lines
// allowed at 80 % are not.
TEST(MenuLayout, LongTextsWrapOntoTwoLinesBeforeTheyShrinkOrAreCut) {
  struct Case {
    const char* text;
    float room;
    std::vector<std::string> lines;
    float scale;
    int smallest_lines = 2;
  };
  const Case cases[] = {
      {"fits on one line", 200, {"fits on one line"}, 1.0f},
      // 230 px: too wide for 150 even at 80 %, so it wraps at full size.
      {"one two three four five", 150, {"one two three", "four five"}, 1.0f},
      // Three lines at full size; at 95 % "aaaaaa bbbbbb" takes 123.5 px.
      {"aaaaaa bbbbbb cccccc", 125, {"aaaaaa bbbbbb", "cccccc"}, 0.95f},
      // At 80 % three lines are needed: the second takes the rest, cut.
      {"aaaa bbbb cccc dddd eeee ffff", 80, {"aaaa bbbb", "cccc dddd…"}, 0.8f},
      // The same with a third line allowed at 80 %: nothing is cut.
      {"aaaa bbbb cccc dddd eeee ffff", 80, {"aaaa bbbb", "cccc dddd", "eeee ffff"}, 0.8f, 3},
      // Four lines at 80 %, three allowed.
      {"aa bb cc dd ee ff gg hh", 40, {"aa bb", "cc dd", "ee f…"}, 0.8f, 3},
      // One word wider than the box even at 80 %.
      {"abcdefghijklmnop", 100, {"abcdefghijk…"}, 0.8f},
  };
  for (const Case& c : cases) {
    const WrappedText wrapped = wrap_fit(c.text, c.room, 2, c.smallest_lines, measure);
    EXPECT_EQ(wrapped.lines, c.lines) << c.text;
    EXPECT_NEAR(wrapped.scale, c.scale, 1e-4f) << c.text;
    EXPECT_GE(wrapped.scale, kMinTextScale) << c.text;
    for (const std::string& line : wrapped.lines) {
      EXPECT_LE(measure(line) * wrapped.scale, c.room + 1e-3f) << c.text << ": " << line;
    }
  }
}

TEST(MenuLayout, WrappedHelpGrowsTheFooterUpwards) {
  const MenuFrame f = menu_frame(800, 600, false);
  const MenuTextHeights text{20, 28, 40};
  MenuHeading one;
  MenuHeading three;
  three.help_height = 3 * 0.8f;
  const MenuListGeometry a = menu_list_geometry(f, 600, text, one);
  const MenuListGeometry b = menu_list_geometry(f, 600, text, three);
  // Three lines at 80 % need 0.3 + 2.4 + 0.4 line heights before the hint instead of 1.75.
  EXPECT_NEAR(a.footer_y - b.footer_y, (3.1f - 1.75f) * 20, 0.01f);
  EXPECT_NEAR(hint_offset(2.4f), 3.1f, 0.001f);
  EXPECT_NEAR(hint_offset(1), 1.75f, 0.001f);
  // The wrapped lines end before the hint starts, two full-size ones too.
  EXPECT_LE(help_top_offset(2.4f) + 2.4f, hint_offset(2.4f));
  EXPECT_LE(help_top_offset(2) + 2, hint_offset(2));
}

}  // namespace
