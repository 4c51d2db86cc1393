/*
 * Drives the overlay through an OverlayRig and checks the result by probing read-back pixels. It
 * covers filled, gradient, blended and clipped rectangles, rounded shapes, rings and stars,
 * batching into draw calls, text measuring and alignment, fallback glyphs and the text atlas's
 * response to window size and menu style. Each drawing test queues its shapes, calls rig.finish()
 * to get the pixels and then samples chosen points against expected colours within a tolerance.
 * Several tests also write the frame out with dump_picture so it can be looked at, and all of them
 * end by checking that GL raised no error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gl.h"
#include "video/overlay_test_support.h"

#define QC_HEADLESS_VIDEO_LEAK_HOOKS  // this program's one definition of the hooks
#include "platform/headless_video.h"

namespace {

// Opaque black: the colour a probe expects where nothing was drawn.
constexpr uint32_t kBlack = 0xFF000000;

TEST(OverlayShapes, RectanglesFillBlendAndClip) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(160, 120, false));
  Overlay& o = *rig.overlay;
  o.fill_rect({10, 10, 20, 20}, 0xFFFF0000);
  o.fill_rect({40, 10, 20, 40}, 0xFF0000FF, 0xFF00FF00);  // vertical gradient
  o.fill_rect({70, 10, 20, 20}, 0xFF0000FF);
  o.fill_rect({70, 10, 20, 20}, 0x80FF0000);    // half red over blue
  o.fill_rect({150, 100, 40, 40}, 0xFFFFFFFF);  // mostly outside the window
  o.fill_rect({-10, 60, 20, 10}, 0xFF00FFFF);   // left of it
  o.fill_rect({100, 10, 0, 20}, 0xFFFFFFFF);    // empty: nothing
  rig.finish();
  dump_picture("overlay_rects", rig.pixels, 160, 120);
  struct Probe {
    int x, y;
    uint32_t colour;
    int tolerance;
  };
  // Worked values: the gradient runs from y 10 to 50, so y 30 is halfway and blue 0xFF fades to
  // 0x80 while green rises to 0x7F. Alpha 0x80 red over blue gives red 255 × 128/255 = 0x80 and
  // blue 255 × 127/255 = 0x7F. The rectangle at 150,100 is cut at the window's corner, so 159,119
  // is white but 149,119 and 159,99 stay black.
  const Probe probes[] = {
      {10, 10, 0xFFFF0000, 0},   {29, 29, 0xFFFF0000, 0}, {30, 30, kBlack, 0},     {9, 10, kBlack, 0},
      {50, 10, 0xFF0000FF, 4},   {50, 49, 0xFF00FF00, 4}, {50, 30, 0xFF007F80, 4}, {80, 20, 0xFF80007F, 2},
      {159, 119, 0xFFFFFFFF, 0}, {149, 119, kBlack, 0},   {159, 99, kBlack, 0},    {0, 60, 0xFF00FFFF, 0},
      {9, 69, 0xFF00FFFF, 0},    {10, 60, kBlack, 0},     {100, 20, kBlack, 0},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(colour_near(rig.at(p.x, p.y), p.colour, p.tolerance)) << p.x << "," << p.y;
  }
  expect_no_gl_error();
}

TEST(OverlayShapes, RoundedRectanglesRingsAndStars) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(160, 120, false));
  Overlay& o = *rig.overlay;
  o.round_rect({10, 10, 60, 40}, 12, 0xFFFFFFFF);
  o.round_rect_outline({90, 10, 60, 40}, 8, 2, 0xFFFFFFFF);
  o.round_rect({10, 60, 20, 10}, 50, 0xFFFFFFFF);  // radius limited to half the height
  o.star(100, 90, 20, 0xFFFFD000);
  o.round_rect_outline({40, 60, 20, 20}, 4, 0, 0xFFFF0000);  // no stroke, no ring
  rig.finish();
  dump_picture("overlay_shapes", rig.pixels, 160, 120);
  struct Probe {
    int x, y;
    bool lit;
  };
  // Level is the larger of red and green, so white, yellow and red shapes all read as lit. Points
  // below 90 are dark, points above 160 are lit, and soft edges fall in between and are not
  // probed. The pill's radius is clamped to 5, so its end circle centred at 15,65 reaches x 10 at
  // mid-height but misses the corner at 10,60.
  const Probe probes[] = {
      {40, 30, true},
      {10, 30, true},
      {40, 10, true},
      {69, 30, true},  // edges of the panel
      {10, 10, false},
      {11, 11, false},
      {69, 49, false},  // cut corners
      {9, 30, false},
      {70, 30, false},
      {90, 30, true},
      {91, 30, true},
      {92, 30, false},
      {120, 30, false},  // ring 2 pixels wide
      {120, 10, true},
      {120, 11, true},
      {120, 12, false},
      {149, 30, true},
      {20, 65, true},
      {10, 60, false},
      {11, 65, true},  // pill: round ends
      {100, 92, true},
      {100, 76, true},
      {86, 86, true},
      {100, 70, false},  // star body, top point, left
                         // arm
      {100, 107, false},
      {92, 102, true},
      {108, 102, true},  // the notch between the feet
      {50, 70, false},
      {40, 60, false},
  };
  for (const Probe& p : probes) {
    // Red is channel 16 and green channel 8; blue is left out, so a stray red ring from the
    // zero-stroke outline would still show at 50,70.
    const int level = std::max(channel(rig.at(p.x, p.y), 16), channel(rig.at(p.x, p.y), 8));
    if (p.lit) {
      EXPECT_GT(level, 160) << p.x << "," << p.y;
    } else {
      EXPECT_LT(level, 90) << p.x << "," << p.y;
    }
  }
  expect_no_gl_error();
}

TEST(OverlayBatching, OneDrawCallPerRunOfQuadsSharingAProgram) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(160, 120));
  Overlay& o = *rig.overlay;
  // Opaque fills, glyphs, then shapes (a rounded rectangle and a star share one).
  auto queue_mixed = [&o] {
    // 500 fills of 4 vertices give 2,000 vertices on their own, so adding the text and shapes
    // pushes the count past 2000.
    for (int i = 0; i < 500; ++i) o.fill_rect({float(i % 150), float(i % 110), 4, 4}, 0xFF203040);
    o.text(0, 5, 5, "Several words of text", 0xFFFFFFFF);
    o.round_rect({20, 20, 50, 30}, 6, 0x80FFFFFF);
    o.star(100, 60, 10, 0xFFFFFFFF);
  };
  // Before the per-kind programs are made, the general one draws everything at once.
  int before = o.draw_calls();
  queue_mixed();
  EXPECT_GT(o.queued_vertices(), 2000u);
  rig.renderer.end_frame();
  EXPECT_EQ(o.queued_vertices(), 0u);
  EXPECT_EQ(o.draw_calls() - before, 1);
  // Once prepare_programs has run, the same queue splits into three runs (fills, glyphs, shapes)
  // and so takes three draw calls.
  ASSERT_TRUE(o.prepare_programs());
  o.begin_frame();
  before = o.draw_calls();
  queue_mixed();
  rig.renderer.end_frame();
  EXPECT_EQ(o.draw_calls() - before, 3);

  // 20,000 quads are 80,000 vertices: the list is drawn when it is full.
  o.begin_frame();
  const int second = o.draw_calls();
  for (int i = 0; i < 20000; ++i) o.fill_rect({1, 1, 1, 1}, 0xFFFFFFFF);
  EXPECT_EQ(o.draw_calls() - second, 1);
  // From these numbers the list holds 65,536 vertices, which is 16,384 quads. Filling it draws
  // once, leaving 80,000 − 65,536 = 14,464 vertices queued until the flush makes the second call.
  EXPECT_EQ(o.queued_vertices(), 80000u - 65536u);
  o.flush();
  EXPECT_EQ(o.draw_calls() - second, 2);
  expect_no_gl_error();
}

// Runs of different programs, and opaque fills drawn without blending, keep
// the painting order: each quad lands over the ones queued before it.
TEST(OverlayBatching, RunsKeepThePaintingOrder) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(160, 120, false));
  Overlay& o = *rig.overlay;
  ASSERT_TRUE(o.prepare_programs());
  o.fill_rect({10, 10, 60, 40}, 0xFFFF0000);          // opaque red
  o.round_rect({20, 20, 60, 40}, 4, 0x800000FF);      // half blue over it
  o.fill_rect({40, 30, 20, 10}, 0xFF00FF00);          // opaque green over both
  o.fill_rect({50, 35, 20, 20}, 0x80FFFFFF);          // half white over green and blue
  o.round_rect({100, 10, 20, 20}, 2, 0xFFFFFF00);     // opaque yellow shape
  o.fill_rect({100, 10, 20, 20}, 0xFF00FFFF);         // covered by an opaque fill
  rig.finish();
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // Worked value at 65,50: the red fill ends above row 50, so the blue rectangle lies over black,
  // giving 0x000080. Half white over that gives red and green 0x80 and blue 0x80 + 0x80 × 127/255
  // ≈ 0xBF. At 110,20 the later opaque cyan fill must hide the yellow shape even though the two
  // are in different runs.
  const Probe probes[] = {
      {12, 12, 0xFFFF0000}, {30, 45, 0xFF7F0080}, {75, 55, 0xFF000080}, {45, 32, 0xFF00FF00},
      {55, 37, 0xFF80FF80}, {65, 50, 0xFF8080BF}, {110, 20, 0xFF00FFFF},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(colour_near(rig.at(p.x, p.y), p.colour, 2)) << p.x << "," << p.y << " " << std::hex << rig.at(p.x, p.y);
  }
  expect_no_gl_error();
}

TEST(OverlayBatching, NothingQueuesWithoutAnOpenFrame) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  // The overlay gets neither init nor begin_frame, so the test expects every queueing call to be
  // dropped.
  Overlay overlay(renderer);
  overlay.fill_rect({0, 0, 10, 10}, 0xFFFFFFFF);
  overlay.text(0, 0, 0, "text", 0xFFFFFFFF);
  overlay.star(5, 5, 5, 0xFFFFFFFF);
  EXPECT_EQ(overlay.queued_vertices(), 0u);
  EXPECT_EQ(overlay.text_width(0, "text"), 0.0f);  // no faces loaded: no text
}

TEST(OverlayText, TextMeasuredBeforeTheGlObjectsExistStillDraws) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(200, 100));
  Overlay overlay(renderer);
  // Measuring is expected to work after init_text and before init, even from a folder that does
  // not exist. The glyphs measured at that point must then draw once init has made the GL objects.
  ASSERT_TRUE(overlay.init_text("/nonexistent-program-folder"));
  EXPECT_FALSE(overlay.display_font_loaded());
  EXPECT_GT(overlay.text_width(3, "Early"), 0.0f);
  ASSERT_TRUE(overlay.init());
  overlay.begin_frame();
  overlay.text(3, 10, 10, "Early", 0xFFFFFFFF);
  std::vector<uint32_t> pixels(200 * 100);
  ASSERT_TRUE(overlay.read_back(pixels.data(), 200, 100));
  // Blue above 200 marks a white glyph pixel; the frame is read back without rig.finish.
  EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFF) > 200; }));
  expect_no_gl_error();
}

// The lit pixels' bounding box inside a region: x0, y0, x1, y1 (x1 < x0 when none).
struct Box {
  // The start values are chosen so that the first lit pixel sets all four edges, and a box with no
  // lit pixel keeps x1 below x0.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
};
// Scans the half-open region [x0, x1) × [y0, y1) and counts a pixel as lit when its green is above
// 96.
Box lit_box(const OverlayRig& rig, int x0, int y0, int x1, int y1) {
  Box box;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (channel(rig.at(x, y), 8) > 96) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
    }
  }
  return box;
}

TEST(OverlayText, DrawsWithinItsMeasuredBox) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(640, 480));
  Overlay& o = *rig.overlay;
  ASSERT_TRUE(o.text_available());
  // At a 480-pixel-high window style 3 is 53 pixels, so five letters should be wider than 106.
  EXPECT_EQ(o.text_data().styles[3].pixel_size, 53);
  const float w = o.text_width(3, "Hello");
  const float h = o.line_height(3);
  EXPECT_GT(w, 53 * 2);
  EXPECT_GE(h, 53);
  EXPECT_FLOAT_EQ(o.text_width(3, "Hello", 0.5f), w / 2);
  EXPECT_FLOAT_EQ(o.line_height(3, 2.0f), 2 * h);
  // A text with several lines measures as its widest line, and style 4 is expected to measure
  // zero.
  EXPECT_FLOAT_EQ(o.text_width(3, "Hi\nHello\nHe"), w);
  EXPECT_FLOAT_EQ(o.text_width(4, "Hello"), 0.0f);
  o.text(3, 20, 20, "Hello", 0xFFFFFFFF);
  // Centred lines each centre on x = 320.
  o.text(2, 320, 200, "A long first line\nshort", 0xFFFFFFFF, kAlignCentre);
  o.text(1, 620, 400, "right", 0xFFFFFFFF, kAlignRight);
  o.text(4, 20, 300, "style 4 draws nothing", 0xFFFFFFFF);
  o.text(0, 20, 320, "scale 0 draws nothing", 0xFFFFFFFF, kAlignLeft, 0.0f);
  rig.finish();
  dump_picture("overlay_text_boxes", rig.pixels, 640, 480);

  // Rows 0 to 150 hold only "Hello". Its right edge must lie within 10 pixels of the measured
  // width, leaving room for the last glyph's trailing advance.
  const Box hello = lit_box(rig, 0, 0, 640, 150);
  ASSERT_FALSE(hello.empty());
  EXPECT_GE(hello.x0, 20);
  EXPECT_LE(hello.x1, 20 + int(w) + 1);
  EXPECT_GT(hello.x1, 20 + int(w) - 10);
  EXPECT_GE(hello.y0, 20);
  EXPECT_LE(hello.y1, 20 + int(h));

  const float line2 = o.line_height(2);
  const Box first = lit_box(rig, 0, 200, 640, 200 + int(line2));
  const Box second = lit_box(rig, 0, 200 + int(line2), 640, 200 + 2 * int(line2));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_LT(second.x1 - second.x0, first.x1 - first.x0);
  EXPECT_NEAR((first.x0 + first.x1) / 2.0, 320, 4);
  EXPECT_NEAR((second.x0 + second.x1) / 2.0, 320, 4);

  const Box right = lit_box(rig, 0, 390, 640, 460);
  ASSERT_FALSE(right.empty());
  EXPECT_LE(right.x1, 620);
  EXPECT_GE(right.x1, 615);
  // Rows 300 to 380 hold only the style-4 and scale-0 texts, so no lit pixel may appear there.
  EXPECT_TRUE(lit_box(rig, 0, 300, 640, 380).empty());
  expect_no_gl_error();
}

// Pixels of a region as a picture of its own.
std::vector<uint32_t> region(const OverlayRig& rig, int x0, int y0, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) out.push_back(rig.at(x, y));
  }
  return out;
}

TEST(OverlayText, UnknownCharactersDrawTheQuestionMarkAndSymbolsRender) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(640, 480));
  Overlay& o = *rig.overlay;
  o.text(2, 10, 10, "?", 0xFFFFFFFF);
  o.text(2, 110, 10, "\xE4\xB8\xAD", 0xFFFFFFFF);  // U+4E2D
  o.text(2, 210, 10, "\xFF", 0xFFFFFFFF);          // broken UTF-8
  const char* symbols[] = {"\xE2\x86\x90", "\xE2\x86\x91", "\xE2\x86\x92", "\xE2\x86\x93", "\xE2\x96\xB6",
                           "\xE2\x97\x80", "\xE2\x9C\x93", "\xE2\x80\xA2", "\xE2\x99\xAA", "\xE2\x80\xA6",
                           "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\x9C", "\xE2\x82\xAC", "\xE2\x98\x85"};
  for (int i = 0; i < 15; ++i) o.text(2, 10 + 40.0f * float(i), 200, symbols[i], 0xFFFFFFFF);
  // An unknown character must take the question mark's glyph and width, while an arrow has its own
  // glyph and so a different width.
  EXPECT_FLOAT_EQ(o.text_width(2, "\xE4\xB8\xAD"), o.text_width(2, "?"));
  EXPECT_NE(o.text_width(2, "\xE2\x86\x92"), o.text_width(2, "?"));
  rig.finish();
  dump_picture("overlay_text_symbols", rig.pixels, 640, 480);
  // The cells are compared pixel for pixel, so the CJK character and the broken byte must render
  // exactly like "?".
  EXPECT_EQ(region(rig, 10, 10, 60, 60), region(rig, 110, 10, 60, 60));
  EXPECT_EQ(region(rig, 10, 10, 60, 60), region(rig, 210, 10, 60, 60));
  for (int i = 0; i < 15; ++i) {
    // Each symbol gets its own 40-pixel cell, so an empty cell means that symbol drew nothing.
    EXPECT_FALSE(lit_box(rig, 10 + 40 * i, 200, 10 + 40 * i + 40, 260).empty()) << "symbol " << i;
  }
  expect_no_gl_error();
}

TEST(OverlayText, AtlasFollowsTheLayoutSideAndMenuStyle) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(640, 480));
  Overlay& o = *rig.overlay;
  EXPECT_EQ(o.text_data().styles[0].pixel_size, 12);
  EXPECT_FALSE(rig.renderer.layout_dirty);
  // Halving the height to 240 marks the layout dirty, and the next begin_frame rebuilds the atlas:
  // style 0 goes from 12 to 8 pixels and style 3 from 53 to 27.
  rig.renderer.resize(320, 240);
  EXPECT_TRUE(rig.renderer.layout_dirty);
  o.begin_frame();
  EXPECT_FALSE(rig.renderer.layout_dirty);
  EXPECT_EQ(o.text_data().styles[0].pixel_size, 8);
  EXPECT_EQ(o.text_data().styles[3].pixel_size, 27);
  // Only the layout side matters: a wider window of the same height keeps it.
  rig.renderer.resize(400, 240);
  EXPECT_FALSE(rig.renderer.layout_dirty);
  // Changing the menu style marks the layout dirty; the test expects reading text_data to rebuild
  // the atlas and clear the flag.
  o.set_menu_style(1);
  EXPECT_TRUE(rig.renderer.layout_dirty);
  EXPECT_EQ(o.text_data().menu_style, 1);
  EXPECT_FALSE(rig.renderer.layout_dirty);
  expect_no_gl_error();
}

TEST(OverlayScene, ShowcaseForLookingAt) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(960, 540));
  Overlay& o = *rig.overlay;
  o.fill_rect({0, 0, 960, 540}, 0xFF101830, 0xFF302050);
  o.round_rect({190, 40, 580, 460}, 14, 0xF21A1440);
  o.round_rect_outline({190, 40, 580, 460}, 14, 2.5f, 0xFFF0C04A);
  for (float x : {205.0f, 755.0f}) {
    for (float y : {55.0f, 485.0f}) o.star(x, y, 7, 0xFFF0C04A);
  }
  o.text(3, 480, 60, "Options", 0xFFF0C04A, kAlignCentre);
  o.text(0, 220, 160, "Main Menu  \xC2\xBB  Video", 0xFFB3A9D9);
  o.round_rect({210, 200, 540, 40}, 8, 0x997A66E0);
  o.star(228, 220, 9, 0xFFF0C04A);
  o.text(1, 245, 207, "Filter", 0xFFFFFFFF);
  o.text(1, 730, 207, "\xE2\x97\x80 Sharp bilinear \xE2\x96\xB6", 0xFFFFE9B0, kAlignRight);
  o.text(1, 245, 250,
         "Scanlines \xE2\x80\xA2 CRT \xE2\x80\x94 caf\xC3\xA9 \xE2\x9C\x93 \xE2\x99\xAA \xE2\x98\x85",
         0xFFF1E9D8);
  o.text(1, 245, 290,
         "\xE2\x86\x90 \xE2\x86\x91 \xE2\x86\x92 \xE2\x86\x93  \xE2\x80\x9CQuotes\xE2\x80\x9D \xE2\x82\xAC"
         "5\xE2\x80\xA6",
         0xFFF1E9D8);
  o.text(0, 480, 420, "Line one of a help text\nand a second, centred line", 0xFFE4DCC8, kAlignCentre);
  o.text(2, 480, 340, "Scaled title", 0xFFFFFFFF, kAlignCentre, 0.75f);
  rig.finish();
  dump_picture("overlay_showcase", rig.pixels, 960, 540);
  // The only check is the background gradient near its top edge; the rest of the scene is there to
  // be looked at in the dumped picture.
  EXPECT_TRUE(colour_near(rig.at(480, 10), 0xFF101830, 2));
  expect_no_gl_error();
}

}  // namespace
