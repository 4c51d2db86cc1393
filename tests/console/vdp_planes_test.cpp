// Planes A and B: scroll modes, plane sizes, flips and the pattern layout.
#include <gtest/gtest.h>

#include <vector>

#include "vdp_test_fixture.h"

namespace {

using Codes = std::vector<uint16_t>;
using vdp_layout::kPlaneA;
using vdp_layout::kPlaneB;

class VdpPlanesTest : public VdpRenderTest {};

TEST_F(VdpPlanesTest, PlaneBShowsWhereAIsTransparent) {
  solid_tile(1, 3);
  fill_plane(kPlaneB, 0x2001);  // palette 1
  EXPECT_EQ(render(0, 0, 4), (Codes{0x13, 0x13, 0x13, 0x13}));
  EXPECT_EQ(row(0)[319], 0x13);
  EXPECT_EQ(vdp_->output_width, 320);
  EXPECT_EQ(vdp_->output_height, 224);
}

TEST_F(VdpPlanesTest, FullScreenHorizontalScrollMovesRight) {
  ramp_tile(1);
  fill_plane(kPlaneA, 0x0001);
  hscroll(0, 3, 0);
  // x = 0 shows plane column (0 - 3) & 511 = 509, i.e. ramp pixel 5.
  EXPECT_EQ(render(0, 0, 10), (Codes{6, 7, 8, 1, 2, 3, 4, 5, 6, 7}));
  hscroll(0, 0xFC03, 0);  // only 10 bits count
  EXPECT_EQ(render(0, 0, 4), (Codes{6, 7, 8, 1}));
}

TEST_F(VdpPlanesTest, HorizontalScrollModesPickTheirTableEntry) {
  ramp_tile(1);
  fill_plane(kPlaneA, 0x0001);
  for (int entry = 0; entry < 16; ++entry) hscroll(entry, uint16_t(entry), 0);
  struct Case {
    uint8_t mode;
    int entry;  // table entry used on line 9
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 8}, {3, 9}};
  for (const Case& c : cases) {
    vdp_->regs[11] = c.mode;
    uint16_t expected = uint16_t(((0 - c.entry) & 7) + 1);
    EXPECT_EQ(render(9, 0, 1)[0], expected) << "mode " << int(c.mode);
  }
}

TEST_F(VdpPlanesTest, PlaneBUsesSecondScrollWordAndSecondVsramEntry) {
  ramp_tile(1);
  row_tile(2);
  fill_plane(kPlaneB, 0x0001);
  hscroll(0, 0, 2);
  EXPECT_EQ(render(0, 0, 3), (Codes{7, 8, 1}));
  fill_plane(kPlaneB, 0x0002);
  vdp_->vsram[0] = 1;
  vdp_->vsram[1] = 5;
  EXPECT_EQ(render(0, 0, 1)[0], 6);
}

TEST_F(VdpPlanesTest, FullScreenVerticalScroll) {
  row_tile(1);
  fill_plane(kPlaneA, 0x0001);
  for (int c = 0; c < 64; ++c) plane_cell(kPlaneA, 1, c, 0x4001);  // cell row 1 in palette 2
  struct Case {
    uint16_t vscroll;
    int line;
    uint16_t code;
  };
  const Case cases[] = {{0, 0, 0x01}, {3, 0, 0x04},     {10, 0, 0x23},
                        {0, 9, 0x22}, {0x3FF, 1, 0x01}, {0x400 | 10, 0, 0x23}};  // 10 bits only
  for (const Case& c : cases) {
    vdp_->vsram[0] = c.vscroll;
    EXPECT_EQ(render(c.line, 100, 1)[0], c.code) << c.vscroll << " line " << c.line;
  }
}

TEST_F(VdpPlanesTest, PerColumnVerticalScroll) {
  row_tile(1);
  fill_plane(kPlaneA, 0x0001);
  vdp_->regs[11] = 0x04;
  for (int c = 0; c < 20; ++c) vdp_->vsram[2 * c] = uint16_t(c % 8);
  Codes got = render(0, 0, 320);
  for (int c = 0; c < 20; ++c) {
    EXPECT_EQ(got[size_t(16 * c)], (c % 8) + 1) << c;
    EXPECT_EQ(got[size_t(16 * c + 15)], (c % 8) + 1) << c;
  }
}

TEST_F(VdpPlanesTest, PerColumnScrollFollowsTheScrolledColumnsInH32) {
  row_tile(1);
  fill_plane(kPlaneB, 0x0001);
  set_h40(false);
  vdp_->regs[11] = 0x04;
  for (int c = 0; c < 20; ++c) vdp_->vsram[2 * c + 1] = uint16_t(c);
  Codes got = render(0, 0, 256);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[255], 8);  // column 15 (vertical scroll 15) is the last one
  EXPECT_EQ(vdp_->output_width, 256);
}

TEST_F(VdpPlanesTest, TileFlips) {
  ramp_tile(1);
  row_tile(2);
  struct Case {
    uint16_t entry;
    int line;
    Codes codes;
  };
  const std::vector<Case> cases = {
      {0x0001, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0x0801, 0, {8, 7, 6, 5, 4, 3, 2, 1}},  // horizontal flip
      {0x0002, 2, {3, 3, 3, 3, 3, 3, 3, 3}},
      {0x1002, 2, {6, 6, 6, 6, 6, 6, 6, 6}},                          // vertical flip: row 7 - 2
      {0x6801, 0, {0x38, 0x37, 0x36, 0x35, 0x34, 0x33, 0x32, 0x31}},  // palette 3
  };
  for (const Case& c : cases) {
    fill_plane(kPlaneA, c.entry);
    EXPECT_EQ(render(c.line, 0, 8), c.codes) << std::hex << c.entry;
  }
}

TEST_F(VdpPlanesTest, PlaneSizesWrapColumnsAndRows) {
  solid_tile(1, 1);
  solid_tile(2, 2);
  struct Case {
    uint8_t size;
    int columns;
    int rows;  // rows after the hardware limit
  };
  const Case cases[] = {{0x00, 32, 32},  {0x01, 64, 32}, {0x11, 64, 64}, {0x03, 128, 32},
                        {0x33, 128, 32}, {0x31, 64, 64}, {0x30, 32, 128}};
  for (const Case& c : cases) {
    std::fill(vdp_->vram + kPlaneA, vdp_->vram + kPlaneA + 0x2000, 0);
    vdp_->regs[16] = c.size;
    // Cell (0, 0) marked; everything else colour 1.
    for (int i = 0; i < c.columns * c.rows; ++i) put_word(kPlaneA + unsigned(i) * 2, 0x0001);
    put_word(kPlaneA, 0x0002);
    hscroll(0, 256, 0);                     // x = 256 shows plane column 0
    vdp_->vsram[0] = uint16_t(c.rows * 8);  // line 0 shows plane row 0 again
    Codes got = render(0, 0, 320);
    EXPECT_EQ(got[256], 2) << std::hex << int(c.size);
    EXPECT_EQ(got[264], 1) << std::hex << int(c.size);
  }
}

TEST_F(VdpPlanesTest, BaseAddressesUseOnlyTheirBits) {
  solid_tile(1, 5);
  vdp_->regs[2] = 0x30 | 0x07;  // low bits ignored: still 0xC000
  vdp_->regs[4] = 0x07 | 0xF8;  // high bits ignored: still 0xE000
  plane_cell(kPlaneA, 0, 0, 0x0001);
  plane_cell(kPlaneB, 0, 1, 0x0001);
  Codes got = render(0, 0, 16);
  EXPECT_EQ(got[0], 5);
  EXPECT_EQ(got[8], 5);
}

TEST_F(VdpPlanesTest, TablesAtTheTopOfVramWrapInsteadOfOverrunning) {
  vdp_->regs[2] = 0x38;  // plane A at 0xE000, 128 x 32 cells = 8 KiB up to 0xFFFF
  vdp_->regs[4] = 0x07;
  vdp_->regs[13] = 0x3F;  // scroll table at 0xFC00: per-line entries run past 0xFFFF
  vdp_->regs[11] = 0x03;
  vdp_->regs[16] = 0x03;
  put_word(0xFFFE, 0x07FF);  // tile 0x7FF: the last pattern in VRAM
  for (int line = 0; line < 240; ++line) vdp_->render_line(line);
  SUCCEED();
}

}  // namespace
