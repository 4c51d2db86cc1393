// DMA: transfers from the 68000 bus, fills and VRAM copies, with their
// register side effects, 68000 stalls and busy time.
#include <gtest/gtest.h>

#include <memory>

#include "console/vdp/vdp.h"
#include "vdp_test_fixture.h"

namespace {

// A fresh Vdp is attached to a FakeMachine, which records each DMA source address and adds up the
// cycles the processor is stalled. Every register and command write goes through write_control.
class VdpDmaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdp_ = std::make_unique<Vdp>();
    machine_.attach(*vdp_);
    reg(1, 0x50);  // display and DMA on
    // Register 15 holds the step added to the address after each word: the bus tests use 2, while
    // the fill and copy tests set 1 themselves.
    reg(15, 2);
  }
  // The register write word is 0x8000 | register << 8 | value, so reg(1, 0x50) sends 0x8150.
  void reg(int r, uint8_t value) { vdp_->write_control(uint16_t(0x8000 | r << 8 | value)); }
  // The word count is split into a low byte for register 19 and a high byte for register 20. A
  // count of 0 gives 65536 words, as the full-size test shows.
  void length(int n) {
    reg(19, uint8_t(n));
    reg(20, uint8_t(n >> 8));
  }
  // The registers hold the word address. For 0xFF1000 this gives 0x00 in register 21, 0x88 in
  // register 22 and 0x7F in register 23. The 0x7F mask keeps bit 7 clear, which selects a bus
  // transfer rather than a fill (0x80) or a copy (0xC0).
  void source(uint32_t address) {  // 68000 byte address
    reg(21, uint8_t(address >> 1));
    reg(22, uint8_t(address >> 9));
    reg(23, uint8_t((address >> 17) & 0x7F));
  }
  // Command with CD5 set, which starts the DMA armed in register 23.
  void dma_command(int cd, uint16_t address) {
    vdp_->write_control(uint16_t((cd & 3) << 14 | (address & 0x3FFF)));
    // 0x80 sets CD5, bits 6..4 carry CD4..2 and bits 1..0 carry address bits 15..14. For example,
    // dma_command(5, 0x004E) sends 0x404E and then 0x0090.
    vdp_->write_control(uint16_t(0x80 | ((cd >> 2) & 0xF) << 4 | (address >> 14)));
  }
  uint16_t vram_word(unsigned a) const { return uint16_t(vdp_->vram[a] << 8 | vdp_->vram[a + 1]); }

  std::unique_ptr<Vdp> vdp_;
  FakeMachine machine_;
};

// Three words are copied, so the length registers count down to 0, and the source registers move
// to the word after the last one read (0xFF1006). Register 23 keeps its value, and the address
// moves by 3 × 2 to 0x2006.
TEST_F(VdpDmaTest, BusToVramCopiesWordsAndUpdatesRegisters) {
  length(3);
  source(0xFF1000);
  dma_command(1, 0x2000);
  ASSERT_EQ(machine_.dma_sources.size(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(machine_.dma_sources[i], 0xFF1000 + 2 * i);
    EXPECT_EQ(vram_word(0x2000 + 2 * i), FakeMachine::source_word(0xFF1000 + 2 * i));
  }
  EXPECT_EQ(vdp_->regs[19], 0);
  EXPECT_EQ(vdp_->regs[20], 0);
  EXPECT_EQ(vdp_->regs[21], uint8_t(0xFF1006 >> 1));
  EXPECT_EQ(vdp_->regs[22], uint8_t(0xFF1006 >> 9));
  EXPECT_EQ(vdp_->regs[23], 0x7F);  // not updated
  EXPECT_EQ(vdp_->code, 0x01);      // CD5 cleared
  EXPECT_EQ(vdp_->address, 0x2006);
}

// Only the 16 bits held in registers 21 and 22 advance. Word address 0xFFFE + 3 therefore leaves
// 0x0001, and register 23 still selects the same block.
TEST_F(VdpDmaTest, SourceWrapsWithinItsBlockOf128KiB) {
  length(3);
  source(0x01FFFC);
  dma_command(1, 0x0000);
  ASSERT_EQ(machine_.dma_sources.size(), 3u);
  EXPECT_EQ(machine_.dma_sources[0], 0x01FFFCu);
  EXPECT_EQ(machine_.dma_sources[1], 0x01FFFEu);
  EXPECT_EQ(machine_.dma_sources[2], 0x000000u);  // not 0x020000
  EXPECT_EQ(vdp_->regs[21], 0x01);
  EXPECT_EQ(vdp_->regs[22], 0x00);
}

TEST_F(VdpDmaTest, BusTransferToCramAndVsram) {
  length(2);
  source(0x000100);
  dma_command(3, 0x0004);  // CRAM entries 2 and 3
  uint16_t w = FakeMachine::source_word(0x100);
  // CRAM keeps 9 bits: bits 1-3, 5-7 and 9-11 of the word become three 3-bit fields.
  EXPECT_EQ(vdp_->cram[2], ((w >> 1) & 7) | ((w >> 5) & 7) << 3 | ((w >> 9) & 7) << 6);
  length(2);
  source(0x000100);
  dma_command(5, 0x004E);  // VSRAM entry 39, then 40 which is not stored
  EXPECT_EQ(vdp_->vsram[39], w & 0x7FF);
  EXPECT_EQ(vdp_->vsram[40], 0);
}

TEST_F(VdpDmaTest, StallCyclesDependOnModeTargetAndClock) {
  struct Case {
    bool h40, vblank, display_on;
    int cd;
    int length;
    int divider;
    int64_t stall;
  };
  // stall = trunc(trunc(bytes * 3420 / rate) * 256 / divider)
  const Case cases[] = {
      {true, false, true, 1, 100, 1792, 200 * 3420 / 18 * 256 / 1792},     // VRAM, active H40
      {false, false, true, 1, 100, 1792, 200 * 3420 / 16 * 256 / 1792},    // VRAM, active H32
      {true, true, true, 1, 100, 1792, 200 * 3420 / 205 * 256 / 1792},     // vertical blank
      {false, false, false, 1, 100, 1792, 200 * 3420 / 167 * 256 / 1792},  // display off
      {true, false, true, 3, 32, 1792, 32 * 3420 / 18 * 256 / 1792},       // CRAM counts words
      {true, true, true, 1, 100, 896, 200 * 3420 / 205 * 256 / 896},       // 200 % clock
  };
  // First case traced: 200 × 3420 / 18 = 38000, × 256 = 9728000, / 1792 = 5428 stalled cycles.
  for (const Case& c : cases) {
    machine_.stalled = 0;
    vdp_->vblank = c.vblank;
    vdp_->cpu_divider = c.divider;
    reg(12, c.h40 ? 0x81 : 0x00);
    reg(1, c.display_on ? 0x50 : 0x10);
    length(c.length);
    source(0xFF0000);
    dma_command(c.cd, 0x0000);
    EXPECT_EQ(machine_.stalled, c.stall) << c.h40 << c.vblank << c.display_on << " cd " << c.cd;
  }
}

// A divider of 0 must still yield a positive stall rather than a division fault.
TEST_F(VdpDmaTest, BadClockDividerDoesNotDivideByZero) {
  vdp_->cpu_divider = 0;
  length(10);
  source(0xFF0000);
  dma_command(1, 0);
  EXPECT_GT(machine_.stalled, 0);
}

TEST_F(VdpDmaTest, StallStaysWithinTheProcessorsCycleCounter) {
  struct Case {
    int divider;
    int64_t stall;
  };
  // 65536 VRAM words while the H32 display is active: 28,016,640 master cycles.
  const Case cases[] = {{597, 28016640LL * 256 / 597}, {1, 1 << 24}, {2, 1 << 24}};
  for (const Case& c : cases) {
    machine_.stalled = 0;
    vdp_->cpu_divider = c.divider;
    length(0);
    source(0xFF0000);
    dma_command(1, 0);
    EXPECT_EQ(machine_.stalled, c.stall) << c.divider;
  }
}

TEST_F(VdpDmaTest, LengthZeroMeansFullSizeAndStaysInsideVram) {
  length(0);
  source(0xFF0000);
  dma_command(1, 0x0000);
  EXPECT_EQ(machine_.dma_sources.size(), 65536u);
  EXPECT_EQ(vdp_->address, 0x0000);  // 65536 words of 2 bytes wrap the address
}

TEST_F(VdpDmaTest, NoDmaWithoutEnableBit) {
  // 0x40 leaves the DMA enable bit (0x10) clear, so the command starts nothing and the length
  // stays loaded.
  reg(1, 0x40);
  length(4);
  source(0xFF0000);
  dma_command(1, 0x0000);
  EXPECT_TRUE(machine_.dma_sources.empty());
  EXPECT_EQ(vdp_->regs[19], 4);
}

// Register 23 = 0x80 selects a fill. The command only arms it, and the next data write runs it.
// With step 1, the four fill bytes go to 0x1001..0x1004 ^ 1, which is 0x1000, 0x1003, 0x1002 and
// 0x1005. Busy time is 5000 + 855.
TEST_F(VdpDmaTest, VramFillWritesHighByteAtAdvancedAddresses) {
  reg(15, 1);
  length(4);
  reg(23, 0x80);
  dma_command(1, 0x1000);
  EXPECT_EQ(vdp_->fill_armed, 1);
  vdp_->current_time = 5000;
  vdp_->write_data(0xAB00);
  EXPECT_EQ(vdp_->fill_armed, 0);
  // The data write itself stores the word at 0x1000, then the fill bytes go
  // to each advanced address ^ 1.
  const uint8_t expected[8] = {0xAB, 0x00, 0xAB, 0xAB, 0x00, 0xAB, 0x00, 0x00};
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(vdp_->vram[0x1000 + i], expected[i]) << i;
  EXPECT_EQ(vdp_->regs[19], 0);
  EXPECT_EQ(vdp_->regs[20], 0);
  EXPECT_EQ(vdp_->code & 0x20, 0);
  EXPECT_EQ(vdp_->dma_busy_until, 5000 + 4 * 3420 / 16);
}

// One data word plus three fill words cover entries 0..3, and 0x0EEE packs to 0x1FF.
TEST_F(VdpDmaTest, CramFillStoresWholeWords) {
  length(3);
  reg(23, 0x80);
  dma_command(3, 0x0000);
  vdp_->write_data(0x0EEE);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vdp_->cram[i], 0x1FF) << i;
  EXPECT_EQ(vdp_->cram[4], 0);
}

// Copy sources are VRAM byte addresses taken unhalved from registers 21 and 22. The end time is
// 100 + 27360 / 167 = 263.
TEST_F(VdpDmaTest, CopyMovesBytesAndSetsBusyTime) {
  for (unsigned i = 0; i < 4; ++i) vdp_->vram[0x3000 + i] = uint8_t(0x10 + i);
  reg(15, 1);
  length(4);
  reg(21, 0x00);
  reg(22, 0x30);
  reg(23, 0xC0);
  vdp_->vblank = 1;
  vdp_->current_time = 100;
  dma_command(0, 0x4000);  // copies use the VRAM read code with CD5
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(vdp_->vram[0x4000 + i], 0x10 + i) << i;
  EXPECT_EQ(vdp_->regs[21], 0x04);
  EXPECT_EQ(vdp_->regs[22], 0x30);
  EXPECT_EQ(vdp_->regs[19] | vdp_->regs[20], 0);
  EXPECT_EQ(vdp_->dma_busy_until, 100 + 4 * 6840 / 167);
}

TEST_F(VdpDmaTest, CopySourceAndDestinationWrapAt64KiB) {
  struct Case {
    uint16_t source, destination;
    unsigned first, second;  // where the two copied bytes land
  };
  // The first case reads its second byte from 0x0000, and the second case writes its second byte
  // to 0x0000.
  const Case cases[] = {{0xFFFF, 0x7FFF, 0x7FFF, 0x8000}, {0x0FFF, 0xFFFF, 0xFFFF, 0x0000}};
  for (const Case& c : cases) {
    vdp_->vram[c.source] = 0x77;
    vdp_->vram[uint16_t(c.source + 1)] = 0x88;
    reg(15, 1);
    length(2);
    reg(21, uint8_t(c.source));
    reg(22, uint8_t(c.source >> 8));
    reg(23, 0xC0);
    dma_command(0, c.destination);
    EXPECT_EQ(vdp_->vram[c.first], 0x77);
    EXPECT_EQ(vdp_->vram[c.second], 0x88);
    uint16_t next = uint16_t(c.source + 2);
    EXPECT_EQ(vdp_->regs[21], uint8_t(next));
    EXPECT_EQ(vdp_->regs[22], uint8_t(next >> 8));
  }
}

TEST_F(VdpDmaTest, BusyBitShowsUntilTheFillEnds) {
  length(10);
  reg(23, 0x80);
  dma_command(1, 0x0000);
  vdp_->current_time = 1000;
  vdp_->write_data(0);
  // The end is 1000 + 2137 = 3137. Status bit 1 is expected while current_time is below it and
  // clear from it on.
  int64_t end = 1000 + 10 * 3420 / 16;  // H32, display on
  ASSERT_EQ(vdp_->dma_busy_until, end);
  vdp_->current_time = end - 1;
  EXPECT_EQ(vdp_->read_status() & 0x02, 0x02);
  vdp_->current_time = end;
  EXPECT_EQ(vdp_->read_status() & 0x02, 0);
}

}  // namespace
