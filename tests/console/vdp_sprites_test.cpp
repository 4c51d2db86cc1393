// Sprites: layout of cells, flips, link order, per-line limits, masking,
// overflow and collision.
#include <gtest/gtest.h>

#include <vector>

#include "vdp_test_fixture.h"

namespace {

using Codes = std::vector<uint16_t>;

class VdpSpritesTest : public VdpRenderTest {
 protected:
  void SetUp() override {
    VdpRenderTest::SetUp();
    for (int t = 1; t <= 15; ++t) solid_tile(unsigned(t), t);
    ramp_tile(16);
    row_tile(17);
    vdp_->vram[18 * 32] = 0x10;  // tile 18: a single pixel of colour 1
  }
  int count_code(int line, uint16_t code) {
    int n = 0;
    for (int x = 0; x < vdp_->output_width; ++x) n += row(line)[x] == code;
    return n;
  }
};

TEST_F(VdpSpritesTest, CellsAreLaidOutColumnByColumn) {
  // 2 x 2 cells from tile 1: columns use tiles 1,2 then 3,4.
  sprite(0, 10, 5, 2, 2, 0x0001, 0);
  EXPECT_EQ(render(5, 9, 18), (Codes{0, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 0}));
  EXPECT_EQ(render(13, 10, 9), (Codes{2, 2, 2, 2, 2, 2, 2, 2, 4}));
  EXPECT_EQ(render(21, 10, 1)[0], 0);  // below the sprite
  EXPECT_EQ(render(4, 10, 1)[0], 0);   // above it
}

TEST_F(VdpSpritesTest, FlipsSwapCellsAndPixels) {
  // Horizontal flips.
  sprite(0, 0, 0, 2, 1, 0x0801, 0);
  EXPECT_EQ(render(0, 0, 16), (Codes{2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
  sprite(0, 0, 0, 1, 1, 0x0810, 0);
  EXPECT_EQ(render(0, 0, 8), (Codes{8, 7, 6, 5, 4, 3, 2, 1}));
  // Vertical flip of a 1 x 2 sprite from tile 16: tile 17 (rows 1..8) is on
  // top, upside down; tile 16 (ramp) at the bottom.
  sprite(0, 0, 0, 1, 2, 0x1010, 0);
  EXPECT_EQ(render(0, 0, 2), (Codes{8, 8}));
  EXPECT_EQ(render(7, 0, 2), (Codes{1, 1}));
  EXPECT_EQ(render(8, 0, 2), (Codes{1, 2}));
}

TEST_F(VdpSpritesTest, PaletteAndPriorityComeFromTheAttribute) {
  solid_tile(20, 0);
  fill_plane(vdp_layout::kPlaneA, 0x8002);  // high plane A, colour 2
  sprite(0, 0, 0, 1, 1, 0x6003, 1);         // low, palette 3: hidden
  sprite(1, 8, 0, 1, 1, 0xE003, 0);         // high, palette 3: shown
  EXPECT_EQ(render(0, 0, 16),
            (Codes{2, 2, 2, 2, 2, 2, 2, 2, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}));
}

TEST_F(VdpSpritesTest, EarlierSpriteInLinkOrderWinsAndCollisionIsFlagged) {
  sprite(0, 0, 0, 1, 1, 0x0005, 2);  // 0 links to 2, 2 links to 1
  sprite(2, 4, 0, 1, 1, 0x0006, 1);
  sprite(1, 6, 0, 1, 1, 0x0007, 0);
  EXPECT_EQ(render(0, 0, 16), (Codes{5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 0, 0}));
  EXPECT_EQ(vdp_->sprite_collision, 1);
  EXPECT_EQ(vdp_->read_status() & 0x20, 0x20);
  EXPECT_EQ(vdp_->sprite_collision, 0);
  // Transparent pixels never collide.
  sprite(0, 0, 0, 1, 1, 0x0005, 0);
  vdp_->render_line(0);
  EXPECT_EQ(vdp_->sprite_collision, 0);
}

TEST_F(VdpSpritesTest, WalkEndsAtLinkZeroOrOutsideTheTable) {
  sprite(0, 0, 0, 1, 1, 0x0001, 1);
  sprite(1, 8, 0, 1, 1, 0x0002, 0);
  sprite(2, 16, 0, 1, 1, 0x0003, 0);  // not linked
  EXPECT_EQ(render(0, 0, 24),
            (Codes{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  set_h40(false);
  vdp_->regs[5] = 0x54;
  sprite(1, 8, 0, 1, 1, 0x0002, 70);  // beyond the 64 entries of H32
  sprite(70, 16, 0, 1, 1, 0x0003, 0);
  EXPECT_EQ(render(0, 16, 1)[0], 0);
}

TEST_F(VdpSpritesTest, LinkLoopsEndAfterOnePassOverTheTable) {
  sprite(0, 0, 50, 1, 1, 0x0001, 1);
  sprite(1, 0, 50, 1, 1, 0x0001, 0x7F & 1);  // links to itself
  vdp_->render_line(0);
  SUCCEED();
}

TEST_F(VdpSpritesTest, PerLineCountLimit) {
  struct Case {
    bool h40;
    bool limit;
    int sprites;
    int drawn;
    bool overflow;
  };
  const Case cases[] = {
      {true, true, 21, 20, true},   {true, true, 20, 20, false},   {false, true, 17, 16, true},
      {true, false, 80, 80, false}, {false, false, 64, 64, false},
  };
  for (const Case& c : cases) {
    set_h40(c.h40);
    vdp_->sprite_limit = c.limit;
    vdp_->sprite_overflow = 0;
    for (int i = 0; i < c.sprites; ++i) {
      // One pixel of colour 1 per sprite, each in its own column.
      int x = i < 64 ? 4 * i : 2 + 4 * (i - 64);
      sprite(i, x, 0, 1, 1, 0x0012, i + 1 < c.sprites ? i + 1 : 0);
    }
    vdp_->render_line(0);
    EXPECT_EQ(count_code(0, 1), c.drawn) << c.h40 << c.limit << c.sprites;
    EXPECT_EQ(vdp_->sprite_overflow, c.overflow) << c.h40 << c.limit << c.sprites;
  }
}

TEST_F(VdpSpritesTest, PixelBudgetCutsTheLastSpriteByCells) {
  // H40 budget 320: nine 32-pixel sprites and one 8-pixel sprite use 296,
  // so the next 4-cell sprite gets 3 cells (its 4th starts at 320).
  int index = 0;
  for (; index < 9; ++index) sprite(index, 0, 0, 4, 1, 0x0000, index + 1);
  sprite(index, 0, 0, 1, 1, 0x0000, index + 1);
  ++index;
  sprite(index, 100, 0, 4, 1, 0x0001, index + 1);  // tiles 1..4 across
  sprite(index + 1, 200, 0, 1, 1, 0x0005, 0);      // beyond the budget
  Codes got = render(0, 100, 32);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[8], 2);
  EXPECT_EQ(got[16], 3);
  EXPECT_EQ(got[24], 0);
  EXPECT_EQ(render(0, 200, 1)[0], 0);
  EXPECT_EQ(vdp_->dot_overflow_prev_line, 1);
}

TEST_F(VdpSpritesTest, ExactlyFullBudgetIsNoDotOverflow) {
  for (int i = 0; i < 10; ++i) sprite(i, 0, 0, 4, 1, 0x0000, i + 1);
  sprite(10, 50, 0, 1, 1, 0x0005, 0);
  EXPECT_EQ(render(0, 50, 1)[0], 0);
  EXPECT_EQ(vdp_->dot_overflow_prev_line, 0);
}

TEST_F(VdpSpritesTest, XZeroMasksLaterSprites) {
  struct Case {
    bool first_nonzero;  // a sprite with X != 0 comes first on the line
    bool dot_overflow_before;
    bool masked;
  };
  const Case cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
  for (const Case& c : cases) {
    int next = 0;
    if (c.first_nonzero) sprite(next++, 200, 0, 1, 1, 0x0002, 1);
    sprite(next, 0, 0, 1, 1, 0x0001, next + 1);
    sprite_raw_x(next, 0);
    ++next;
    sprite(next, 40, 0, 1, 1, 0x0003, 0);
    vdp_->dot_overflow_prev_line = c.dot_overflow_before;
    EXPECT_EQ(render(0, 40, 1)[0], c.masked ? 0 : 3) << c.first_nonzero << c.dot_overflow_before;
  }
}

TEST_F(VdpSpritesTest, MaskOnlyCountsSpritesOnTheLine) {
  sprite(0, 200, 50, 1, 1, 0x0002, 1);  // X != 0 but on another line
  sprite(1, 0, 0, 1, 1, 0x0001, 2);
  sprite_raw_x(1, 0);
  sprite(2, 40, 0, 1, 1, 0x0003, 0);
  EXPECT_EQ(render(0, 40, 1)[0], 3);
}

TEST_F(VdpSpritesTest, TableBasePerMode) {
  // reg 5 = 0x55: H40 drops bit 0 (0xAA00 -> 0xA800), H32 keeps it (0xAA00).
  vdp_->regs[5] = 0x55;
  sprite(0, 0, 0, 1, 1, 0x0003, 0);
  for (unsigned i = 0; i < 8; ++i) vdp_->vram[0xAA00 + i] = 0;
  EXPECT_EQ(render(0, 0, 1)[0], 3);
  set_h40(false);
  EXPECT_EQ(render(0, 0, 1)[0], 0);
}

TEST_F(VdpSpritesTest, SpritesLeftOfTheScreenAreClipped) {
  sprite(0, -4, 0, 1, 1, 0x0010, 0);
  EXPECT_EQ(render(0, 0, 5), (Codes{5, 6, 7, 8, 0}));
  sprite(0, 316, 0, 1, 1, 0x0010, 0);
  EXPECT_EQ(render(0, 316, 4), (Codes{1, 2, 3, 4}));
}

}  // namespace
