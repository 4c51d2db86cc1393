// Combining layers: priorities, shadow/highlight operators, display off,
// the blanked left column and the layer mask.
#include <gtest/gtest.h>

#include <vector>

#include "vdp_test_fixture.h"

namespace {

using vdp_layout::kPlaneA;
using vdp_layout::kPlaneB;

// Flag bits that the tests OR into an expected code to mark a shadowed or highlighted pixel.
constexpr uint16_t kShadow = 0x200;
constexpr uint16_t kHighlight = 0x400;
// Matches the regs[7] value set in SetUp, and is the code expected wherever every layer is
// transparent.
constexpr uint16_t kBackground = 0x3F;

// A layer pixel for the table cases: colour (0 = transparent), palette, priority.
struct Px {
  // Used both as the colour and as the tile number in entry(), so 1 to 15 name the tiles that
  // SetUp prepares.
  int colour = 0;
  int palette = 0;
  bool high = false;
};

// One layer pixel each for plane B, plane A and sprite 0, plus the code expected at pixel 0.
struct ComposeCase {
  const char* name;
  Px b, a, s;
  uint16_t code;
};

class VdpComposeTest : public VdpRenderTest {
 protected:
  // Prepares tiles 1 to 15 after the base setup, and points the background at entry 0x3F.
  void SetUp() override {
    VdpRenderTest::SetUp();
    for (int t = 1; t <= 15; ++t) solid_tile(unsigned(t), t);
    vdp_->regs[7] = 0x3F;
  }
  // Packs a name-table word: bit 15 is priority, bits 13 and 14 the palette, and the low bits the
  // tile. For example, {2, 2, true} gives 0x8000 | 0x4000 | 2 = 0xC002.
  static uint16_t entry(const Px& p) { return uint16_t((p.high ? 0x8000 : 0) | p.palette << 13 | p.colour); }
  uint16_t compose(const ComposeCase& c) {
    fill_plane(kPlaneB, entry(c.b));
    fill_plane(kPlaneA, entry(c.a));
    // Without a sprite, slot 0 is still overwritten, with a zero entry placed elsewhere, so a
    // sprite from the case before cannot stay on pixel 0.
    if (c.s.colour)
      sprite(0, 0, 0, 1, 1, entry(c.s), 0);
    else
      sprite(0, 0, 100, 1, 1, 0, 0);
    return render(0, 0, 1)[0];
  }
  // Renders lines with nothing changing, long enough for the combining pass
  // to take codes from its pair tables from then on.
  void hold_palette() {
    for (int line = 0; line < 40; ++line) vdp_->render_line(line);
  }
};

TEST_F(VdpComposeTest, NormalPriorityOrder) {
  const ComposeCase cases[] = {
      {"nothing", {}, {}, {}, kBackground},
      {"B", {1, 1}, {}, {}, 0x11},
      {"A over B", {1, 1}, {2, 2}, {}, 0x22},
      {"S over A", {1, 1}, {2, 2}, {3, 0}, 0x03},
      {"high A over low S", {}, {2, 2, true}, {3, 0}, 0x22},
      {"high B over low S and A", {1, 1, true}, {2, 2}, {3, 0}, 0x11},
      {"high B over low A", {1, 1, true}, {2, 2}, {}, 0x11},
      {"high S over high A", {1, 1, true}, {2, 2, true}, {3, 0, true}, 0x03},
      {"high A over high B", {1, 1, true}, {2, 2, true}, {}, 0x22},
      {"transparent high A does not count", {1, 1}, {0, 2, true}, {}, 0x11},
  };
  // Each case runs twice, once before and once after hold_palette, to cover both ways the
  // combining pass gets its codes.
  for (const ComposeCase& c : cases) EXPECT_EQ(compose(c), c.code) << c.name;
  hold_palette();
  for (const ComposeCase& c : cases) EXPECT_EQ(compose(c), c.code) << c.name << " (steady palette)";
}

TEST_F(VdpComposeTest, ShadowHighlightOperators) {
  // Bit 3 of register 12 turns on shadow/highlight. Sprite colours 14 and 15 of palette 3 act as
  // operators, while colour 13 of palette 3 (0x3D, 3 × 16 + 13) draws as usual.
  vdp_->regs[12] |= 0x08;
  const ComposeCase cases[] = {
      {"low planes are shadowed", {1, 1}, {2, 2}, {}, 0x22 | kShadow},
      {"background is shadowed too", {}, {}, {}, kBackground | kShadow},
      {"a high plane is normal", {1, 1}, {2, 2, true}, {}, 0x22},
      {"priority bit of a transparent plane pixel lifts the shadow", {0, 0, true}, {2, 2}, {}, 0x22},
      {"high sprite is normal", {1, 1}, {2, 2}, {3, 0, true}, 0x03},
      {"low sprite over low planes is shadowed", {1, 1}, {2, 2}, {3, 0}, 0x03 | kShadow},
      {"low sprite of colour 14 stays normal", {1, 1}, {2, 2}, {14, 0}, 0x0E},
      {"low sprite next to a prioritised plane is normal", {0, 0, true}, {2, 2}, {3, 0}, 0x03},
      {"low sprite under high plane", {1, 1}, {2, 2, true}, {3, 0}, 0x22},
      {"shadow operator over low planes", {1, 1}, {2, 2}, {15, 3}, 0x22 | kShadow},
      {"highlight operator over shadowed planes gives normal", {1, 1}, {2, 2}, {14, 3}, 0x22},
      {"highlight operator over unshadowed low plane", {0, 0, true}, {2, 2}, {14, 3}, 0x22 | kHighlight},
      {"low operator has no effect on a high plane", {1, 1}, {2, 2, true}, {14, 3}, 0x22},
      {"high highlight operator over high plane", {1, 1}, {2, 2, true}, {14, 3, true}, 0x22 | kHighlight},
      {"high shadow operator over high plane", {1, 1}, {2, 2, true}, {15, 3, true}, 0x22 | kShadow},
      {"shadow operator over background", {}, {}, {15, 3}, kBackground | kShadow},
      {"palette 3 colour 13 is an ordinary sprite", {1, 1}, {2, 2}, {13, 3}, 0x3D | kShadow},
  };
  for (const ComposeCase& c : cases) EXPECT_EQ(compose(c), c.code) << c.name;
  hold_palette();
  for (const ComposeCase& c : cases) EXPECT_EQ(compose(c), c.code) << c.name << " (steady palette)";
}

// Codes are CRAM contents, not indices. Setting CRAM to i makes them match, so a changed entry
// shows up as its new value across all 320 pixels.
TEST_F(VdpComposeTest, PaletteChangesShowOnTheNextLineAfterASteadyPalette) {
  struct Case {
    const char* name;
    bool shadow_highlight;
    Px b;
    uint16_t* changed;
    uint16_t value;
    uint16_t code;
  };
  Vdp& v = *vdp_;
  const Case cases[] = {
      {"plane colour", false, {1, 1}, &v.cram[0x11], 0x155, 0x155},
      {"background", false, {}, &v.cram[0x3F], 0x0AA, 0x0AA},
      {"shadowed plane colour", true, {1, 1}, &v.cram[0x11], 0x166, 0x166 | kShadow},
      {"plain plane colour in shadow/highlight", true, {1, 1, true}, &v.cram[0x11], 0x177, 0x177},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 64; ++i) v.cram[i] = uint16_t(i);
    // Clears only bit 3 and then sets it per case, keeping the other bits of register 12.
    v.regs[12] = uint8_t((v.regs[12] & ~0x08) | (c.shadow_highlight ? 0x08 : 0));
    // Called only to fill the planes and the sprite; its result is not checked.
    compose({c.name, c.b, {}, {}, 0});
    hold_palette();
    *c.changed = c.value;
    std::vector<uint16_t> got = render(0, 0, 320);
    EXPECT_EQ(got, std::vector<uint16_t>(320, c.code)) << c.name;
  }
}

TEST_F(VdpComposeTest, SpriteMarkerTagsShownSpritePixelsOnly) {
  // Bit 11 (0x800) of a code marks a sprite pixel only when the hook is set and returns true. A
  // sprite hidden under a high plane, or a shadow operator, gets no mark.
  vdp_->sprite_marker = 1;
  // Only sprites the mark hook marks carry bit 11: dimming spares them and
  // nothing else.
  EXPECT_EQ(compose({"unmarked sprite", {1, 1}, {2, 2}, {3, 0}, 0}), 0x003);
  vdp_->regs[12] |= 0x08;
  EXPECT_EQ(compose({"unmarked shadowed sprite", {1, 1}, {2, 2}, {3, 0}, 0}), 0x003 | kShadow);
  vdp_->regs[12] &= uint8_t(~0x08);
  vdp_->sprite_mark_hook = [](void*, int) { return true; };
  EXPECT_EQ(compose({"sprite", {1, 1}, {2, 2}, {3, 0}, 0}), 0x803);
  EXPECT_EQ(compose({"hidden sprite", {1, 1}, {2, 2, true}, {3, 0}, 0}), 0x22);
  vdp_->regs[12] |= 0x08;
  EXPECT_EQ(compose({"shadowed sprite", {1, 1}, {2, 2}, {3, 0}, 0}), 0x803 | kShadow);
  EXPECT_EQ(compose({"operator", {1, 1}, {2, 2}, {15, 3}, 0}), 0x22 | kShadow);
}

TEST_F(VdpComposeTest, DisplayOffShowsPlainBackground) {
  vdp_->regs[12] |= 0x08;  // even in shadow/highlight mode
  fill_plane(kPlaneA, 0x0002);
  // Drawn lines take the background code whatever the planes hold. output_height stays at 224
  // until regs[1] = 0x48 turns the display back on with 30 rows.
  vdp_->regs[1] = 0x08;  // display off, 30 rows
  vdp_->regs[7] = 0x05;
  vdp_->cram[5] = 0x1FF;
  vdp_->cram[6] = 0xFFFF;  // bits above the colour never leak into codes
  vdp_->render_line(3);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(row(3)[x], 0x1FF) << x;
  EXPECT_EQ(vdp_->output_height, 224);  // not updated while the display is off
  // cram[6] is 0xFFFF, and only its low 9 bits reach the code, so the row still starts with 0x1FF.
  vdp_->regs[7] = 0x06;
  vdp_->render_line(3);
  EXPECT_EQ(row(3)[0], 0x1FF);
  vdp_->regs[1] = 0x48;
  vdp_->render_line(3);
  EXPECT_EQ(vdp_->output_height, 240);
}

TEST_F(VdpComposeTest, LeftColumnBlank) {
  fill_plane(kPlaneA, 0x0002);
  // With bit 5 of register 0 set, the first 8 pixels take the background and plane A starts at
  // pixel 8.
  vdp_->regs[0] = 0x20;
  std::vector<uint16_t> got = render(0, 0, 10);
  EXPECT_EQ(got, (std::vector<uint16_t>{kBackground, kBackground, kBackground, kBackground, kBackground,
                                        kBackground, kBackground, kBackground, 2, 2}));
}

TEST_F(VdpComposeTest, LayerMaskEmptiesLayers) {
  struct Case {
    uint8_t mask;
    uint16_t code;
  };
  // B low, A low, S low: each cleared bit reveals the next layer down.
  const Case cases[] = {{7, 0x03}, {3, 0x22}, {2, 0x11}, {0, kBackground}, {4, 0x03}, {5, 0x03}};
  // Tracing the cases gives bit 0 for plane A, bit 1 for plane B and bit 2 for sprites. Mask 3
  // drops the sprite and shows A (0x22), and mask 2 keeps only B (0x11).
  for (const Case& c : cases) {
    vdp_->layer_mask = c.mask;
    EXPECT_EQ(compose({"", {1, 1}, {2, 2}, {3, 0}, 0}), c.code) << int(c.mask);
  }
  vdp_->layer_mask = 6;  // the window goes with plane A
  // A window over pixel 0 would cover A, but with A masked B shows through.
  vdp_->regs[17] = 0x14;
  fill_window(0x0004);
  EXPECT_EQ(compose({"", {1, 1}, {2, 2}, {}, 0}), 0x11);
}

// Uses high plane B, palette 0 tile 1, which gives code 1. The low sprite under it stays hidden
// and unmarked, while the high sprite shows with the 0x800 mark.
TEST_F(VdpComposeTest, RowsOfAnyWidthComposeTheirLastPixels) {
  // Rows are combined eight pixels at a time; 3 extra columns per side leave a
  // partial group of 6 at the end of a 326-pixel row.
  vdp_->wide = 3;
  vdp_->sprite_marker = 1;
  vdp_->sprite_mark_hook = [](void*, int) { return true; };
  fill_plane(kPlaneB, 0x8001);         // high B
  fill_plane(kPlaneA, 0x0002);         // low A
  sprite(0, 308, 0, 1, 1, 0x0003, 1);  // low sprite: under high B
  sprite(1, 320, 0, 1, 1, 0x8004, 0);  // high sprite: on top
  // Reads x = 310 to 325, the last 16 pixels of the 326-pixel row (320 + 2 × 3), which is 40 full
  // groups of 8 and then 6.
  std::vector<uint16_t> got = render(0, 310, 16);
  EXPECT_EQ(vdp_->output_width, 326);
  EXPECT_EQ(got, (std::vector<uint16_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x804, 0x804, 0x804}));
}

TEST_F(VdpComposeTest, LinesOutsideThePictureAreIgnored) {
  fill_plane(kPlaneA, 0x0002);
  vdp_->render_line(240);
  vdp_->render_line(-1);
  // Each line here is outside the picture, so nothing is written and every picture cell stays 0
  // even though plane A is filled.
  vdp_->render_line(1 << 30);
  for (int i = 0; i < Vdp::kMaxRows * Vdp::kRowStride; ++i) ASSERT_EQ(vdp_->picture[i], 0);
}

}  // namespace
