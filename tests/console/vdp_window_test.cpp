// The window plane: the part of the line it covers and its fixed cells.
#include <gtest/gtest.h>

#include <vector>

#include "vdp_test_fixture.h"

namespace {

using vdp_layout::kPlaneA;

class VdpWindowTest : public VdpRenderTest {
 protected:
  void SetUp() override {
    VdpRenderTest::SetUp();
    solid_tile(1, 1);
    solid_tile(2, 2);
    fill_plane(kPlaneA, 0x0001);  // plane A: code 0x01
    fill_window(0x2002);          // window: code 0x12
  }
  // First and end console column of the window on `line` (end = first when absent).
  std::pair<int, int> window_span(int line) {
    vdp_->render_line(line);
    const uint16_t* r = row(line);
    int width = vdp_->output_width;
    int first = width, end = width;
    for (int x = 0; x < width; ++x) {
      if (r[x] == 0x12 && first == width) first = x;
      if (r[x] == 0x12) end = x + 1;
    }
    if (first == width) return {0, 0};
    for (int x = first; x < end; ++x) EXPECT_EQ(r[x], 0x12) << "gap at " << x;
    return {first, end};
  }
};

TEST_F(VdpWindowTest, CoverageFromPositionRegisters) {
  struct Case {
    bool h40;
    uint8_t reg17, reg18;
    int line;
    int first, end;
  };
  const Case cases[] = {
      {true, 0x00, 0x05, 39, 0, 320},  // above V = 40
      {true, 0x00, 0x05, 40, 0, 0},    // from V on: horizontal rule, H = 0 left: none
      {true, 0x00, 0x85, 40, 0, 320},  // downward: from V on
      {true, 0x00, 0x85, 39, 0, 0},     {true, 0x05, 0x00, 0, 0, 80},     // left of H = 80
      {true, 0x85, 0x00, 0, 80, 320},                                     // right of H = 80
      {true, 0x14, 0x00, 0, 0, 320},                                      // left, H = 320 >= W: whole line
      {true, 0x94, 0x00, 0, 0, 0},                                        // right, H >= W: none
      {true, 0x80, 0x00, 0, 0, 320},                                      // right of 0
      {false, 0x10, 0x00, 0, 0, 256},                                     // H32: H = 256 >= W
      {false, 0x8F, 0x00, 0, 240, 256}, {true, 0x05, 0x1F, 100, 0, 320},  // V = 248: every line is above it
  };
  for (const Case& c : cases) {
    set_h40(c.h40);
    fill_window(0x2002);
    vdp_->regs[17] = c.reg17;
    vdp_->regs[18] = c.reg18;
    auto span = window_span(c.line);
    EXPECT_EQ(span.first, c.first) << std::hex << int(c.reg17) << " " << int(c.reg18) << std::dec << " line "
                                   << c.line;
    EXPECT_EQ(span.second, c.end) << std::hex << int(c.reg17) << " " << int(c.reg18);
  }
}

TEST_F(VdpWindowTest, WindowDoesNotScrollButPlaneAAroundItDoes) {
  ramp_tile(3);
  fill_plane(kPlaneA, 0x0003);
  vdp_->regs[17] = 0x01;  // window over x < 16
  hscroll(0, 5, 0);
  vdp_->vsram[0] = 3;
  std::vector<uint16_t> got = render(0, 0, 24);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(got[size_t(x)], 0x12) << x;
  EXPECT_EQ(got[16], ((16 - 5) & 7) + 1);
}

TEST_F(VdpWindowTest, NameTableLayoutPerMode) {
  // reg 3 = 0x2E: H40 ignores bit 1 (base 0xB000), H32 uses it (base 0xB800).
  solid_tile(4, 4);
  solid_tile(5, 5);
  vdp_->regs[3] = 0x2E;
  vdp_->regs[17] = 0x14;  // whole line
  std::fill(vdp_->vram + 0xB000, vdp_->vram + 0xC000, 0);
  put_word(0xB000 + (2 * 64 + 3) * 2, 0x0004);  // H40: row 2, column 3 (64 cells a row)
  put_word(0xB800 + (2 * 32 + 3) * 2, 0x0005);  // H32: row 2, column 3 (32 cells a row)
  EXPECT_EQ(render(16, 24, 1)[0], 4);
  set_h40(false);
  EXPECT_EQ(render(16, 24, 1)[0], 5);
}

TEST_F(VdpWindowTest, HighPriorityWindowCellBeatsSprites) {
  solid_tile(6, 6);
  fill_window(0xA002);  // priority, palette 1
  vdp_->regs[17] = 0x14;
  sprite(0, 0, 0, 1, 1, 0x0006, 0);
  EXPECT_EQ(render(0, 0, 1)[0], 0x12);
}

}  // namespace
