// Status word bits and the HV counter in both horizontal modes and regions.
#include <gtest/gtest.h>

#include <memory>

#include "console/vdp/vdp.h"
#include "vdp_test_fixture.h"

namespace {

// Register 1 = 0x40 turns the display on, so the blanking bit reflects only the vblank flag and
// not a disabled display.
class VdpStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdp_ = std::make_unique<Vdp>();
    machine_.attach(*vdp_);
    vdp_->regs[1] = 0x40;
  }
  std::unique_ptr<Vdp> vdp_;
  FakeMachine machine_;
};

TEST_F(VdpStatusTest, FixedBitsAndFlags) {
  machine_.line_position = 1000;
  // Position 1000 lies outside horizontal blanking, so only the fixed bits 0x3600 remain. Each
  // case uses a fresh Vdp so that exactly one flag is set, and attaching it points machine_'s
  // callbacks at that Vdp.
  EXPECT_EQ(vdp_->read_status(), 0x3600);
  struct Case {
    void (*set)(Vdp&);
    uint16_t bit;
  };
  const Case cases[] = {
      {[](Vdp& v) { v.vint_pending = 1; }, 0x80},
      {[](Vdp& v) { v.sprite_overflow = 1; }, 0x40},
      {[](Vdp& v) { v.sprite_collision = 1; }, 0x20},
      {[](Vdp& v) { v.odd_frame = 1; }, 0x10},
      {[](Vdp& v) { v.vblank = 1; }, 0x08},
      {[](Vdp& v) { v.regs[1] = 0x00; }, 0x08},  // display disabled reads as blanking
      {[](Vdp& v) { v.dma_busy_until = v.current_time + 1; }, 0x02},
      {[](Vdp& v) { v.pal = 1; }, 0x01},
  };
  for (const Case& c : cases) {
    auto fresh = std::make_unique<Vdp>();
    machine_.attach(*fresh);
    fresh->regs[1] = 0x40;
    c.set(*fresh);
    EXPECT_EQ(fresh->read_status(), 0x3600 | c.bit) << std::hex << c.bit;
  }
}

// The first read reports all three flags and clears the two sprite flags, so the second read shows
// only the vertical interrupt bit 0x80.
TEST_F(VdpStatusTest, ReadingClearsSpriteFlagsButNotInterruptPending) {
  vdp_->sprite_overflow = vdp_->sprite_collision = vdp_->vint_pending = 1;
  EXPECT_EQ(vdp_->read_status() & 0xE0, 0xE0);
  EXPECT_EQ(vdp_->read_status() & 0xE0, 0x80);
}

TEST_F(VdpStatusTest, HorizontalBlankWindow) {
  struct Case {
    int position;
    bool hblank;
  };
  // The bit is set below position 36 and from 2560 to the end of the 3420-position line.
  const Case cases[] = {{0, true}, {35, true}, {36, false}, {2559, false}, {2560, true}, {3419, true}};
  for (const Case& c : cases) {
    machine_.line_position = c.position;
    EXPECT_EQ((vdp_->read_status() & 0x04) != 0, c.hblank) << c.position;
  }
}

TEST_F(VdpStatusTest, HvCounterInBothModes) {
  struct Case {
    bool h40;
    bool pal;
    int line, position;
    uint16_t hv;
  };
  const Case cases[] = {
      {true, false, 10, 3000, 0x0AE5},                                   // after the jump from 0xB6 to 0xE4
      {true, false, 10, 0, 0x0A00},    {true, false, 10, 2980, 0x0AB6},  // last count before the jump
      {true, false, 10, 2981, 0x0AE4}, {true, false, 10, 3419, 0x0AFE},
      {false, false, 0, 2940, 0x0093},  // h = 147: no jump yet
      {false, false, 0, 2960, 0x00E9},  // h = 148 reads 0xE9
      {false, false, 0, 3419, 0x00FF}, {false, false, 234, 0, 0xEA00},
      {false, false, 235, 0, 0xE500},                                  // NTSC vertical jump
      {false, false, 261, 0, 0xFF00},  {false, true, 258, 0, 0x0200},  // PAL: 258 still counts on
      {false, true, 259, 0, 0xCA00},                                   // 259 reads 202
      {false, true, 312, 0, 0xFF00},
  };
  for (const Case& c : cases) {
    // 0x81 sets both H40 bits, as set_h40 does.
    vdp_->regs[12] = c.h40 ? 0x81 : 0x00;
    vdp_->pal = c.pal;
    vdp_->current_line = c.line;
    machine_.line_position = c.position;
    EXPECT_EQ(vdp_->read_hv(), c.hv) << c.h40 << " line " << c.line << " at " << c.position;
  }
}

// An empty VdpBus has no line_cycles callback, so the position is current_time minus current_line
// * 3420. 10 * 3420 + 3000 gives position 3000, the same 0x0AE5 as with the machine.
TEST_F(VdpStatusTest, LinePositionWithoutMachineComesFromCurrentTime) {
  vdp_->bus = VdpBus{};
  vdp_->regs[12] = 0x81;
  vdp_->current_line = 10;
  vdp_->current_time = 10 * 3420 + 3000;
  EXPECT_EQ(vdp_->read_hv(), 0x0AE5);
  vdp_->current_time = 0;  // before the line: clamped to its start
  EXPECT_EQ(vdp_->read_hv(), 0x0A00);
}

}  // namespace
