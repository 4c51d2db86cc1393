// Widened rows: extra columns, sprite limits scaled to the width, view and
// per-line shifts, sprite hooks, margins, the line fix hook, the window
// service, and clamping of out-of-range configuration.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "vdp_test_fixture.h"

namespace {

using Codes = std::vector<uint16_t>;
using vdp_layout::kPlaneA;
using vdp_layout::kPlaneB;

class VdpWideTest : public VdpRenderTest {
 protected:
  void SetUp() override {
    VdpRenderTest::SetUp();
    for (int t = 1; t <= 15; ++t) solid_tile(unsigned(t), t);
    ramp_tile(16);
    vdp_->vram[18 * 32] = 0x10;  // tile 18: a single pixel of colour 1
  }
  // Plane cells whose colour tells the plane column: 1 + (column & 3).
  void column_plane(unsigned base, int palette) {
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 64; ++c) plane_cell(base, r, c, uint16_t(palette << 13 | (1 + (c & 3))));
  }
};

TEST_F(VdpWideTest, ExtraColumnsComeFromThePlanes) {
  column_plane(kPlaneB, 0);
  vdp_->wide = 40;
  Codes got = render(0, 0, 400);
  EXPECT_EQ(vdp_->output_width, 400);
  EXPECT_EQ(got[0], 4);    // x = -40: plane column 59
  EXPECT_EQ(got[39], 4);   // x = -1: column 63
  EXPECT_EQ(got[40], 1);   // x = 0: column 0
  EXPECT_EQ(got[399], 1);  // x = 359: column 44
}

TEST_F(VdpWideTest, H32RowWidth) {
  set_h40(false);
  vdp_->wide = 20;
  vdp_->render_line(0);
  EXPECT_EQ(vdp_->output_width, 296);
}

TEST_F(VdpWideTest, WideIsClampedToTheRowBuffer) {
  struct Case {
    int wide;
    int width;
  };
  const Case cases[] = {{-5, 320},  {0, 320},       {108, 536},    {160, 640},
                        {161, 640}, {INT_MAX, 640}, {INT_MIN, 320}};
  column_plane(kPlaneB, 0);
  for (const Case& c : cases) {
    vdp_->wide = c.wide;
    for (int i = 0; i < 20; ++i) sprite(i, -200 + 40 * i, 0, 4, 1, 0x0001, i + 1 < 20 ? i + 1 : 0);
    vdp_->render_line(0);
    EXPECT_EQ(vdp_->output_width, c.width) << c.wide;
  }
}

TEST_F(VdpWideTest, SpriteLimitsScaleWithTheRow) {
  vdp_->wide = 40;  // 400 wide: 25 sprites, 400 pixels
  struct Case {
    int sprites;
    int drawn;
    bool overflow;
  };
  const Case cases[] = {{25, 25, false}, {26, 25, true}};
  for (const Case& c : cases) {
    vdp_->sprite_overflow = 0;
    for (int i = 0; i < c.sprites; ++i)
      sprite(i, -40 + 8 * i, 0, 1, 1, 0x0012, i + 1 < c.sprites ? i + 1 : 0);
    vdp_->render_line(0);
    int drawn = 0;
    for (int x = 0; x < 400; ++x) drawn += row(0)[x] == 1;
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(vdp_->sprite_overflow, c.overflow);
  }
  // Budget 400: twelve 32-pixel sprites (384) leave two cells for the next.
  for (int i = 0; i < 12; ++i) sprite(i, 0, 0, 4, 1, 0x0000, i + 1);
  sprite(12, 300, 0, 4, 1, 0x0001, 0);
  Codes got = render(0, 340, 32);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[8], 2);
  EXPECT_EQ(got[16], 0);
}

TEST_F(VdpWideTest, SpritesInTheExtensionAndTenBitX) {
  vdp_->wide = 108;
  sprite(0, -30, 0, 1, 1, 0x0010, 1);  // x = -30: row index 78
  sprite(1, 0, 0, 1, 1, 0x0010, 0);
  sprite_raw_x(1, 0x200);  // 9 bits: X = 0 (off the row); 10 bits: x = 384
  Codes got = render(0, 0, 536);
  EXPECT_EQ(got[78], 1);
  EXPECT_EQ(got[492], 0);
  vdp_->wide_sprite_x = 1;
  got = render(0, 0, 536);
  EXPECT_EQ(got[492], 1);
  EXPECT_EQ(got[499], 8);
}

TEST_F(VdpWideTest, LeftColumnBlankOnlyWithoutExtension) {
  column_plane(kPlaneA, 0);
  vdp_->regs[0] = 0x20;
  vdp_->wide = 20;
  EXPECT_EQ(render(0, 0, 1)[0], 2);  // x = -20: plane column 61, not the background
}

TEST_F(VdpWideTest, PerColumnScrollRepeatsEdgeColumnsInTheExtension) {
  row_tile(17);
  fill_plane(kPlaneA, 0x0011);
  vdp_->regs[11] = 0x04;
  vdp_->wide = 32;
  vdp_->vsram[0] = 1;
  vdp_->vsram[38] = 5;
  Codes got = render(0, 0, 384);
  EXPECT_EQ(got[0], 2);    // x = -32 uses column 0
  EXPECT_EQ(got[383], 6);  // x = 351 uses column 19
}

TEST_F(VdpWideTest, ViewShiftMovesPlanesAndSpritesButNotTheWindow) {
  column_plane(kPlaneB, 0);
  column_plane(kPlaneA, 1);
  sprite(0, 24, 0, 1, 1, 0x0010, 0);
  vdp_->regs[17] = 0x01;  // window over x < 16
  fill_window(0x4005);
  vdp_->wide = 16;
  vdp_->view_shift = 8;
  vdp_->layer_mask = 2;               // plane B alone
  EXPECT_EQ(render(0, 16, 1)[0], 2);  // x = 0 shows plane column 1
  vdp_->layer_mask = 1;               // plane A and window
  Codes got = render(0, 0, 48);
  EXPECT_EQ(got[0], 0x25);   // window, unshifted, over the left extension
  EXPECT_EQ(got[31], 0x25);  // up to console x 16
  EXPECT_EQ(got[32], 0x14);  // x = 16 shows plane column 3
  vdp_->layer_mask = 4;
  EXPECT_EQ(render(0, 32, 1)[0], 1);  // sprite at x = 24 - 8
}

TEST_F(VdpWideTest, PerLineShiftsMovePlaneBOnly) {
  column_plane(kPlaneB, 0);
  column_plane(kPlaneA, 1);
  vdp_->line_shift_flag = 1;
  vdp_->line_shifts[5] = 16;
  vdp_->line_shifts[6] = SHRT_MIN;
  vdp_->view_shift = 8;
  vdp_->layer_mask = 2;
  EXPECT_EQ(render(5, 0, 1)[0], 3);  // column 2
  EXPECT_EQ(render(4, 0, 1)[0], 1);  // line 4's own shift is 0
  render(6, 0, 1);
  vdp_->layer_mask = 1;
  EXPECT_EQ(render(5, 0, 1)[0], 0x12);  // plane A keeps the view shift: column 1
}

TEST_F(VdpWideTest, ExtremeShiftsStayDefined) {
  column_plane(kPlaneB, 0);
  sprite(0, 0, 0, 1, 1, 0x0010, 0);
  for (int shift : {INT_MAX, INT_MIN, 1 << 20, -(1 << 20)}) {
    vdp_->view_shift = shift;
    vdp_->render_line(0);
  }
  SUCCEED();
}

struct HookLog {
  std::vector<int> indexes;
  std::vector<int> raw_x, raw_y;
  int shift = 0;
  int copy = 0;
};

TEST_F(VdpWideTest, SpriteHooksShiftCopyAndMark) {
  HookLog log;
  vdp_->hook_user = &log;
  vdp_->sprite_shift_hook = [](void* user, int index, uint16_t attribute, int raw_x, int raw_y) {
    auto* l = static_cast<HookLog*>(user);
    l->indexes.push_back(index);
    l->raw_x.push_back(raw_x);
    l->raw_y.push_back(raw_y);
    EXPECT_EQ(attribute, 0x0010);
    return l->shift;
  };
  vdp_->sprite_copy_hook = [](void* user, int, uint16_t, int, int) {
    return static_cast<HookLog*>(user)->copy;
  };
  sprite(0, 10, 0, 1, 1, 0x0010, 3);
  sprite(3, 100, 2, 1, 1, 0x0010, 0);
  vdp_->render_line(2);
  EXPECT_EQ(log.indexes, (std::vector<int>{0, 3}));
  EXPECT_EQ(log.raw_x, (std::vector<int>{138, 228}));
  EXPECT_EQ(log.raw_y, (std::vector<int>{128, 130}));

  log.shift = 5;
  log.copy = 50;
  Codes got = render(2, 0, 320);
  EXPECT_EQ(got[15], 1);   // shifted by 5
  EXPECT_EQ(got[65], 1);   // and copied 50 further
  EXPECT_EQ(got[105], 1);  // sprite 3 likewise
  EXPECT_EQ(got[155], 1);
  log.shift = INT_MAX;  // far off the row, without overflow
  log.copy = INT_MIN;
  got = render(2, 0, 320);
  for (uint16_t code : got) EXPECT_EQ(code, 0);
}

TEST_F(VdpWideTest, MarginsKeepOnlyMarkedSpritePixels) {
  column_plane(kPlaneB, 0);
  vdp_->wide = 20;
  vdp_->left_margin = 16;
  vdp_->right_margin = 8;
  vdp_->sprite_marker = 1;
  vdp_->sprite_mark_hook = [](void*, int index) { return index == 1; };
  sprite(0, -20, 0, 1, 1, 0x0010, 1);  // unmarked, row 0..7
  sprite(1, -12, 0, 1, 1, 0x0010, 0);  // marked, row 8..15
  Codes got = render(0, 0, 360);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[7], 0);
  EXPECT_EQ(got[8], 0x801);
  EXPECT_EQ(got[15], 0x808);
  EXPECT_EQ(got[16], 4);   // x = -4: plane column 63
  EXPECT_EQ(got[351], 2);  // x = 331: plane column 41
  EXPECT_EQ(got[352], 0);
  EXPECT_EQ(got[359], 0);
  vdp_->left_margin = 1000;  // larger than the row: everything blanked, nothing overrun
  vdp_->right_margin = -3;
  got = render(0, 0, 360);
  EXPECT_EQ(got[359], 0);
  EXPECT_EQ(got[8], 0x801);
}

TEST_F(VdpWideTest, LineFixHookSeesTheRowsBeforeTheyAreCombined) {
  column_plane(kPlaneA, 0);
  vdp_->wide = 10;
  vdp_->hook_user = vdp_.get();
  vdp_->line_fix_hook = [](void* user, int line, uint8_t* a, uint8_t* b, uint8_t* s) {
    auto* vdp = static_cast<Vdp*>(user);
    EXPECT_EQ(vdp->output_width, 340);
    a[0] = 0;                              // clear plane A's first widened column
    b[0] = 0x0F;                           // put colour 15 in plane B there
    s[339] = uint8_t(0x80 | 0x30 | line);  // and a high sprite pixel at the end
  };
  Codes got = render(7, 0, 340);
  EXPECT_EQ(got[0], 15);
  EXPECT_EQ(got[1], 3);  // x = -9: plane column 62
  EXPECT_EQ(got[339], 0x37);
}

TEST_F(VdpWideTest, WindowLineMapsColumnsForLineFixHooks) {
  ramp_tile(16);
  fill_window(0x0010);
  vdp_->wide = 4;
  vdp_->render_line(0);  // sets the row width: 328
  std::vector<int32_t> positions(328);
  for (int i = 0; i < 328; ++i) positions[size_t(i)] = i - 4;
  positions[10] = 319;
  positions[11] = 320;
  std::vector<uint8_t> out(328, 0xEE), other(328, 0xEE);
  vdp_->window_line(0, positions.data(), 400, out.data(), other.data());  // count beyond the row
  EXPECT_EQ(out[0], 0);                                                   // position -4
  EXPECT_EQ(out[4], 1);                                                   // position 0
  EXPECT_EQ(out[5], 2);
  EXPECT_EQ(out[10], 8);   // position 319
  EXPECT_EQ(out[11], 0);   // position 320
  EXPECT_EQ(other[3], 0);  // margins of the other layer cleared
  EXPECT_EQ(other[4], 0xEE);
  EXPECT_EQ(other[323], 0xEE);
  EXPECT_EQ(other[324], 0);
  std::vector<uint8_t> small(3, 0xEE);
  vdp_->window_line(0, positions.data(), 2, small.data(), nullptr);
  EXPECT_EQ(small[2], 0xEE);  // only `count` entries written
}

TEST_F(VdpWideTest, MorePicturesPerFrameStillRenderTheMainPicture) {
  column_plane(kPlaneB, 0);
  for (int pictures : {0, 2, 4, 99}) {
    vdp_->pictures_per_frame = pictures;
    EXPECT_EQ(render(0, 0, 1)[0], 1) << pictures;
  }
}

}  // namespace
