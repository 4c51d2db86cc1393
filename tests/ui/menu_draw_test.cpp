/*
 * These tests draw a Menu into a headless GL overlay and sample single pixels, comparing them with
 * colours worked out by hand for style 0 (Theatre, gold highlights) and style 1 (Classic, drawn in
 * the set accent). Probe positions come from menu_layout's menu_frame, menu_list_geometry and
 * notice_box. The Menu must store the same panel and list geometry after draw, since taps and
 * scrolling are resolved against it. The tests also cover scrolling a long list, the notice stack
 * outside the menu, and a wide page drawn during a key capture at 1280x720.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ui/menu.h"
#include "ui/menu_layout.h"
#include "video/overlay_test_support.h"

#define QC_HEADLESS_VIDEO_LEAK_HOOKS  // this program's one definition of the hooks
#include "platform/headless_video.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Classic draws its selection bar and switch in this colour, while Theatre draws them in gold
// 0xF0C04A, so the probes can tell the two styles apart.
constexpr uint32_t kAccent = 0xFF4AA0F0;  // a blue that neither style uses on its own

// The row callbacks share this state through a shared_ptr, so the tap test can read what a tap
// changed after draw has returned.
struct SampleValues {
  bool vsync = true;
  bool crt = false;
  int32_t filter = 1;
  int32_t volume = 5;
};

// Rows: 0 header, 1 "Resume" (selected), 2 toggle on, 3 toggle off, 4 choice,
// 5 slider at half, 6 disabled action, 7 info, 8 key binding.
MenuPage sample_page(const std::shared_ptr<SampleValues>& v) {
  MenuPage page;
  page.title = "Video";
  page.subtitle = "How the game picture is shown.";
  page.items.push_back(MenuItem::make_header("Picture"));
  page.items.push_back(MenuItem::make_action(
      "Resume", [] {}, "Back to the game."));
  page.items.push_back(MenuItem::make_toggle(
      "V-Sync", [v] { return v->vsync; }, [v](bool on) { v->vsync = on; }));
  page.items.push_back(MenuItem::make_toggle(
      "CRT Glow", [v] { return v->crt; }, [v](bool on) { v->crt = on; }));
  page.items.push_back(MenuItem::make_choice(
      "Filter", {"Nearest (sharp)", "Sharp bilinear", "CRT"}, [v] { return v->filter; },
      [v](int32_t x) { v->filter = x; }));
  page.items.push_back(MenuItem::make_slider(
      "Volume", 0, 10, 1, [v] { return v->volume; }, [v](int32_t x) { v->volume = x; },
      [](int32_t x) { return std::to_string(x * 10) + "%"; }));
  // This action row is disabled and shows its value text in place of a value, covering how an
  // unavailable row is drawn.
  MenuItem locked = MenuItem::make_action("Level Select", [] {});
  locked.enabled = [] { return false; };
  locked.value_text = [] { return std::string("Off (achievements on)"); };
  page.items.push_back(locked);
  page.items.push_back(MenuItem::make_info("Version", [] { return std::string("1.3.1"); }));
  // This KeyBind row has no bind callable and is only drawn, showing "F5" as its value.
  MenuItem key;
  key.kind = MenuItem::Kind::KeyBind;
  key.label = "Quick Save";
  key.value_text = [] { return std::string("F5"); };
  page.items.push_back(key);
  return page;
}

struct DrawnMenu {
  OverlayRig rig;
  Menu menu;
  std::shared_ptr<SampleValues> values = std::make_shared<SampleValues>();
  MenuFrame frame;
  MenuListGeometry list;

  // Opens a two-page stack in `style` and draws it once at time 0.
  bool draw(int style) {
    // If the overlay cannot start, this returns false and the caller's ASSERT_TRUE stops the test.
    if (!rig.start(kWidth, kHeight)) return false;
    menu.menu_style = style;
    menu.accent = kAccent;
    // The Menu and the overlay are both told the style so that their drawing agrees.
    rig.overlay->set_menu_style(style);
    MenuPage options;
    options.title = "Options";
    menu.open(options);
    menu.push(sample_page(values));
    menu.notify("Slot 3 is empty", 3.0f);
    menu.draw(*rig.overlay, kWidth, kHeight, 0.0);
    // The final true selects the menu layout for notice boxes, matching the last argument of
    // notice_box in the probes.
    menu.draw_notices(*rig.overlay, kWidth, kHeight, 1.0f, true);
    Overlay& o = *rig.overlay;
    frame = menu_frame(kWidth, kHeight, false);
    // The heading flags mean a breadcrumb (the stack has two pages), a subtitle (sample_page sets
    // one), and Theatre spacing only for style 0, matching what the Menu itself lays out.
    list = menu_list_geometry(frame, kHeight, {o.line_height(0), o.line_height(1), o.line_height(2)},
                              {true, true, style == 0});
    // The pixels that at and dump_picture read are only there after finish.
    rig.finish();
    return true;
  }
  // This assumes the list is not scrolled: row 3 is centred 3.5 row heights below the list top.
  float row_centre(int row) const { return list.top + (float(row) + 0.5f) * list.row_height; }
  uint32_t at(float x, float y) const { return rig.at(int(x), int(y)); }
  // The switch track of a toggle row: x of a point a quarter in from its left or right end.
  float track_x(bool right_end) const {
    // The track is 1.9 s wide and ends at text_right, with s set to 0.62 of the middle line
    // height. With a line height of 28, s is 17.36 and the track spans about 33 px, so the probes
    // sit 6.6 px in from each end.
    const float s = 0.62f * rig.overlay->line_height(1);
    const float left = frame.text_right - 1.9f * s;
    return right_end ? left + 1.9f * s * 0.8f : left + 1.9f * s * 0.2f;
  }
};

struct Probe {
  const char* what;
  float x, y;
  uint32_t colour;
  int tolerance;
};

void check(const DrawnMenu& d, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    // Each failure prints the probe's name and position, so a single wrong colour can be found in
    // the dumped picture.
    EXPECT_TRUE(colour_near(d.at(p.x, p.y), p.colour, p.tolerance)) << p.what << " at " << p.x << "," << p.y;
  }
}

TEST(MenuDraw, TheatrePanelRowsAndNotice) {
  REQUIRE_GL_CONTEXT();
  DrawnMenu d;
  ASSERT_TRUE(d.draw(0));
  dump_picture("menu_theatre", d.rig.pixels, kWidth, kHeight);
  const RectF panel = d.frame.panel;
  const float p = d.frame.pad;
  // The slider track is 0.22 of the panel width and ends where the "00000" value column begins.
  // Volume 5 of 10 fills half of it, so the probe at 0.2 should be filled and the one at 0.85
  // empty.
  const float slider_left = d.frame.text_right - d.rig.overlay->text_width(1, "00000") - 0.22f * panel.w;
  const float h0 = d.rig.overlay->line_height(0);
  const RectF notice =
      notice_box(kWidth, kHeight, d.rig.overlay->text_width(0, "Slot 3 is empty"), h0, 0, 1, true);
  // Colours worked out by hand: the dim 0xB0080418 over black is (6, 3, 17);
  // the panel 0x1A1440 at 242/255 over that is (25, 19, 62); the band
  // 0x7A66E0 at 1.7 x 0.22 over the panel is (61, 50, 122).
  check(d, {
               {"dim", 3, 3, 0xFF060311, 2},
               {"panel", panel.x + 0.45f * p, d.row_centre(3), 0xFF19133E, 2},
               {"band", panel.x + 0.75f * panel.w, d.row_centre(1), 0xFF3D327A, 3},
               {"switch on", d.track_x(false), d.row_centre(2), 0xFFF0C04A, 3},
               {"switch off", d.track_x(true), d.row_centre(3), 0xFF3A3263, 3},
               {"slider filled", slider_left + 0.2f * 0.22f * panel.w, d.row_centre(5), 0xFFF0C04A, 3},
               {"slider empty", slider_left + 0.85f * 0.22f * panel.w, d.row_centre(5), 0xFF3A3263, 3},
               {"gold outline", panel.x + panel.w / 2, panel.y + 1.2f, 0xFFF0C04A, 10},
               {"notice box", notice.x + 9, notice.y + 0.1f * notice.h, 0xFF1E1745, 3},
           });
  // What the Menu stores after draw must equal the layout functions' values, because update
  // hit-tests taps and scrolls against these stored fields.
  EXPECT_NEAR(d.menu.panel_rect.x, panel.x, 0.01f);
  EXPECT_NEAR(d.menu.panel_rect.w, panel.w, 0.01f);
  EXPECT_NEAR(d.menu.list_top, d.list.top, 0.01f);
  EXPECT_NEAR(d.menu.list_bottom, d.list.bottom, 0.01f);
  EXPECT_NEAR(d.menu.row_height, d.list.row_height, 0.01f);
  expect_no_gl_error();
}

TEST(MenuDraw, ClassicPanelRowsAndNotice) {
  REQUIRE_GL_CONTEXT();
  DrawnMenu d;
  ASSERT_TRUE(d.draw(1));
  dump_picture("menu_classic", d.rig.pixels, kWidth, kHeight);
  const RectF panel = d.frame.panel;
  const float p = d.frame.pad;
  // The Classic selection bar starts half a pad in from the panel's left edge, so the probe sits
  // 1.5 px inside it.
  const float band_x = panel.x + 0.5f * p;
  const float h0 = d.rig.overlay->line_height(0);
  const RectF notice =
      notice_box(kWidth, kHeight, d.rig.overlay->text_width(0, "Slot 3 is empty"), h0, 0, 1, true);
  // The dim 0x9A05070C over black is (3, 4, 7); the panel 0x12151C at
  // 234/255 over it (17, 20, 26); the accent at 0.22 over the panel (29, 51, 73).
  check(d, {
               {"dim", 3, 3, 0xFF030407, 2},
               {"panel", panel.x + 0.45f * p, d.row_centre(3), 0xFF11141A, 2},
               {"band", panel.x + 0.75f * panel.w, d.row_centre(1), 0xFF1D3349, 3},
               {"accent bar", band_x + 1.5f, d.row_centre(1), kAccent, 3},
               {"switch on", d.track_x(false), d.row_centre(2), kAccent, 3},
               {"switch off", d.track_x(true), d.row_centre(3), 0xFF3A404E, 3},
               {"notice box", notice.x + 9, notice.y + 0.1f * notice.h, 0xFF171A24, 3},
           });
  // No gold anywhere on the Classic panel's edge.
  EXPECT_FALSE(colour_near(d.at(panel.x + panel.w / 2, panel.y + 1.2f), 0xFFF0C04A, 60));
  expect_no_gl_error();
}

TEST(MenuDraw, DrawnGeometryHitsTheRowUnderThePointer) {
  REQUIRE_GL_CONTEXT();
  DrawnMenu d;
  ASSERT_TRUE(d.draw(0));
  UiInput tap;
  tap.tap = true;
  // A tap at 0.3 of the panel width on row 3 both selects the "CRT Glow" toggle and flips it from
  // off to on.
  tap.tap_x = int(d.frame.panel.x + 0.3f * d.frame.panel.w);
  tap.tap_y = int(d.row_centre(3));
  d.menu.update(tap);
  EXPECT_EQ(d.menu.pages.back().selected, 3);
  EXPECT_TRUE(d.values->crt);
  // Right 22.5 % of the slider row steps it up.
  tap.tap_x = int(d.frame.panel.x + 0.9f * d.frame.panel.w);
  tap.tap_y = int(d.row_centre(5));
  d.menu.update(tap);
  EXPECT_EQ(d.values->volume, 6);
}

TEST(MenuDraw, LongListScrollsToTheSelection) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(kWidth, kHeight));
  Menu menu;
  MenuPage page;
  page.title = "Cheats";
  for (int i = 0; i < 30; ++i) page.items.push_back(MenuItem::make_action("Row " + std::to_string(i), [] {}));
  menu.open(page);
  for (int i = 0; i < 20; ++i)
    menu.update([] {
      UiInput in;
      in.down = true;
      return in;
    }());
  // Every row is selectable from row 0, so 20 downs land on row 20.
  ASSERT_EQ(menu.pages.back().selected, 20);
  // Scroll glides towards its target over several frames, so 40 draws let it settle before it is
  // checked.
  for (int frame = 0; frame < 40; ++frame) menu.draw(*rig.overlay, kWidth, kHeight, 0.0);
  const int visible = int(std::floor((menu.list_bottom - menu.list_top) / menu.row_height));
  // The selection sits one row above the bottom of the view.
  EXPECT_FLOAT_EQ(menu.pages.back().scroll, float(20 - visible + 2));
  rig.finish();
  dump_picture("menu_scrolled", rig.pixels, kWidth, kHeight);
  // The band is drawn where the selected row now is.
  const float y = menu.list_top + (20 - menu.pages.back().scroll + 0.5f) * menu.row_height;
  const float x = menu.panel_rect.x + 0.75f * menu.panel_rect.w;
  EXPECT_TRUE(colour_near(rig.at(int(x), int(y)), 0xFF3D327A, 3));
  // The row below the selection shows plain panel colour, so the band covers only the selected
  // row.
  EXPECT_TRUE(colour_near(rig.at(int(x), int(y + menu.row_height)), 0xFF19133E, 2));

  // The wheel takes over: the view snaps to where it is told and stays.
  UiInput wheel;
  wheel.wheel = -2;
  menu.update(wheel);
  menu.draw(*rig.overlay, kWidth, kHeight, 1.0);
  // Wheel -2 moved the view up 6 rows, and the draw that follows does not pull it back to the
  // selection.
  EXPECT_FLOAT_EQ(menu.pages.back().scroll, float(20 - visible + 2 - 6));
  wheel.wheel = 50;
  menu.update(wheel);
  menu.draw(*rig.overlay, kWidth, kHeight, 1.0);
  // A wheel far past the end is clamped to rows - visible.
  EXPECT_FLOAT_EQ(menu.pages.back().scroll, float(30 - visible));
}

TEST(MenuDraw, GameLayoutNoticesStackFromTheTopRight) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(kWidth, kHeight));
  Menu menu;
  menu.menu_style = 1;
  menu.accent = kAccent;
  menu.notify("Saved to slot 1", 3.0f);
  menu.notify("Screenshot saved", 3.0f);
  // The menu is never opened and false selects the in-game layout, so only the two notices are
  // drawn.
  menu.draw_notices(*rig.overlay, kWidth, kHeight, 1.0f, false);
  rig.finish();
  dump_picture("menu_game_notices", rig.pixels, kWidth, kHeight);
  Overlay& o = *rig.overlay;
  for (int i = 0; i < 2; ++i) {
    const RectF box = notice_box(kWidth, kHeight, o.text_width(1, menu.notices[size_t(i)].text),
                                 o.line_height(1), i, 2, false);
    // Each box's right edge sits 0.04 H, which is 19.2 px, in from the window's right edge.
    EXPECT_NEAR(box.x + box.w, kWidth - 0.04f * kHeight, 0.5f);
    // 0x181C26 at 240/255 over black.
    EXPECT_TRUE(colour_near(rig.at(int(box.x + box.w - 4), int(box.y + box.h / 2)), 0xFF171A24, 2)) << i;
    // The accent bar.
    const float bar = std::max(3.0f, kHeight / 300.0f);
    EXPECT_TRUE(colour_near(rig.at(int(box.x + 1.5f * bar), int(box.y + box.h / 2)), kAccent, 3)) << i;
  }
  // The centre stays black because a closed menu draws no dim layer and no panel.
  EXPECT_TRUE(colour_near(rig.at(kWidth / 2, kHeight / 2), 0xFF000000, 0));
}

}  // namespace

namespace {

TEST(MenuDraw, WidePageWhileCapturingAt720p) {
  REQUIRE_GL_CONTEXT();
  for (int style : {0, 1}) {
    OverlayRig rig;
    ASSERT_TRUE(rig.start(1280, 720));
    rig.overlay->set_menu_style(style);
    Menu menu;
    menu.menu_style = style;
    menu.accent = kAccent;
    MenuPage page;
    page.title = "Controls - Player 1";
    page.wide = true;
    page.items.push_back(MenuItem::make_header("Keyboard"));
    for (const char* label : {"Up", "Down", "Left", "Right"}) {
      MenuItem key;
      key.kind = MenuItem::Kind::KeyBind;
      key.label = label;
      key.value_text = [label] { return std::string(label); };
      key.help = "Press Enter, then the new key (a key already in use swaps). Esc cancels.";
      page.items.push_back(key);
    }
    page.items.push_back(MenuItem::make_info(
        "A very long line of information that has to shrink so that it fits inside the panel's text width, "
        "together with every other such line on the page"));
    menu.open(page);
    UiInput confirm;
    confirm.confirm = true;
    menu.update(confirm);
    ASSERT_TRUE(menu.capturing);
    menu.draw(*rig.overlay, 1280, 720, 0.5);
    rig.finish();
    dump_picture(style == 0 ? "menu_wide_theatre" : "menu_wide_classic", rig.pixels, 1280, 720);
    // 0.78 x 1280 is 998.4, which centres the panel at x = (1280 - 998.4) / 2 = 140.8. Both values
    // hold in both styles, with a capture running and a long info line to fit.
    EXPECT_NEAR(menu.panel_rect.w, 998.4f, 0.01f);  // 0.78 W
    EXPECT_NEAR(menu.panel_rect.x, 140.8f, 0.01f);
    expect_no_gl_error();
  }
}

}  // namespace
