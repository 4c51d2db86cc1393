// Control and data port protocol: command words, register writes, memory
// writes and reads through the data port, interrupt level updates.
#include <gtest/gtest.h>

#include <memory>

#include "console/vdp/vdp.h"
#include "vdp_test_fixture.h"

namespace {

// Each test builds a fresh Vdp and attaches the FakeMachine, so the bus callbacks it calls
// (interrupt level, line position) write into machine_ and no state carries over from earlier
// tests.
class VdpPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdp_ = std::make_unique<Vdp>();
    machine_.attach(*vdp_);
  }
  // Sets the address and code through the two command words.
  void command(int cd, uint16_t address) {
    // The first word holds code bits 1-0 in bits 15-14 and address bits 13-0; the second holds
    // code bits 5-2 in bits 7-4 and address bits 15-14 in bits 1-0. For example, command(8,
    // 0x0042) sends 0x0042 and then 0x0020.
    vdp_->write_control(uint16_t((cd & 3) << 14 | (address & 0x3FFF)));
    vdp_->write_control(uint16_t(((cd >> 2) & 0xF) << 4 | (address >> 14)));
  }
  std::unique_ptr<Vdp> vdp_;
  FakeMachine machine_;
};

TEST_F(VdpPortsTest, RegisterWriteAlsoLoadsFirstCommandHalf) {
  vdp_->write_control(0x8F02);
  EXPECT_EQ(vdp_->regs[15], 2);
  // The register-write word is also taken as a first command half, so the address gets 0x8F02 &
  // 0x3FFF = 0x0F02 and the code gets 0x8F02 >> 14 = 2. No second word is awaited afterwards.
  EXPECT_EQ(vdp_->address & 0x3FFF, 0x0F02);
  EXPECT_EQ(vdp_->code & 3, 2);
  EXPECT_EQ(vdp_->command_pending, 0);
}

TEST_F(VdpPortsTest, RegisterNumbersAbove23AreIgnored) {
  // Bits 12-8 give the register number, so 0x98 selects 24 and 0x9F selects 31. Neither write may
  // reach any of the 24 real registers.
  vdp_->write_control(0x9800 | 0x55);  // register 24
  vdp_->write_control(0x9F00 | 0x66);  // register 31
  for (int r = 0; r < 24; ++r) EXPECT_EQ(vdp_->regs[r], 0) << r;
}

TEST_F(VdpPortsTest, TwoWordCommandSetsCodeAndAddress) {
  struct Case {
    uint16_t first, second;
    uint8_t code;
    uint16_t address;
  };
  // Worked cases: 0x7FFF plus 0x0003 gives address 0x3FFF | 3 << 14 = 0xFFFF. 0x2345 plus 0x0002
  // gives 0xA345 with code 0. Second-word bit 7 lands at code bit 5, adding 0x20 to the code.
  const Case cases[] = {
      {0x4000, 0x0000, 0x01, 0x0000},  // VRAM write 0
      {0x7FFF, 0x0003, 0x01, 0xFFFF},  // VRAM write, top address bits from the second word
      {0xC000, 0x0000, 0x03, 0x0000},  // CRAM write
      {0x4000, 0x0010, 0x05, 0x0000},  // VSRAM write
      {0x0000, 0x0020, 0x08, 0x0000},  // CRAM read
      {0x2345, 0x0002, 0x00, 0xA345},  // VRAM read
      {0x4000, 0x0080, 0x21, 0x0000},  // CD5 without DMA enabled still lands in the code
  };
  // Each case checks the whole code and address, so a complete pair must replace both fields and
  // keep nothing from the previous case.
  for (const Case& c : cases) {
    vdp_->write_control(c.first);
    EXPECT_EQ(vdp_->command_pending, 1);
    vdp_->write_control(c.second);
    EXPECT_EQ(vdp_->command_pending, 0);
    EXPECT_EQ(vdp_->code, c.code) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(vdp_->address, c.address) << std::hex << c.first << " " << c.second;
  }
}

// After a first half, any data write, data read or status read drops the wait for the second word.
TEST_F(VdpPortsTest, DataAndStatusAccessCancelAPendingCommand) {
  vdp_->write_control(0x4000);
  vdp_->write_data(0);
  EXPECT_EQ(vdp_->command_pending, 0);
  vdp_->write_control(0x4000);
  vdp_->read_data();
  EXPECT_EQ(vdp_->command_pending, 0);
  vdp_->write_control(0x4000);
  vdp_->read_status();
  EXPECT_EQ(vdp_->command_pending, 0);
  // The next word is a first half again, so a register write works.
  vdp_->write_control(0x8F04);
  EXPECT_EQ(vdp_->regs[15], 4);
}

// An odd address swaps the bytes into the even-aligned pair, so 0x1234 at 0x0001 stores 0x34 at
// 0x0000. An even address stores the high byte first.
TEST_F(VdpPortsTest, VramWriteSwapsBytesAtOddAddresses) {
  command(1, 0x0001);
  vdp_->write_data(0x1234);
  EXPECT_EQ(vdp_->vram[0x0000], 0x34);
  EXPECT_EQ(vdp_->vram[0x0001], 0x12);
  command(1, 0x0010);
  vdp_->write_data(0xABCD);
  EXPECT_EQ(vdp_->vram[0x0010], 0xAB);
  EXPECT_EQ(vdp_->vram[0x0011], 0xCD);
}

// Register 15 = 2 sets the step. Writing at 0xFFFE moves the address to 0x10000, which wraps to
// 0x0000; the second word lands there and the address ends at 0x0002.
TEST_F(VdpPortsTest, AutoIncrementAdvancesAndWraps) {
  vdp_->write_control(0x8F02);
  command(1, 0xFFFE);
  vdp_->write_data(0x1111);
  vdp_->write_data(0x2222);
  EXPECT_EQ(vdp_->vram[0xFFFE], 0x11);
  EXPECT_EQ(vdp_->vram[0x0000], 0x22);
  EXPECT_EQ(vdp_->address, 0x0002);
}

// CRAM keeps bits 3-1 of each nibble as a 9-bit entry. For 0x0246: red 6 gives 3, green 4 gives 2,
// blue 2 gives 1, so the entry is 1 << 6 | 2 << 3 | 3 = 0x53. Bit 0 of each nibble is lost, which
// is why 0x0FFF reads back as 0x0EEE.
TEST_F(VdpPortsTest, CramRoundTrip) {
  struct Case {
    uint16_t written, packed, read_back;
  };
  const Case cases[] = {
      {0x0EEE, 0x1FF, 0x0EEE}, {0x0FFF, 0x1FF, 0x0EEE}, {0x000E, 0x007, 0x000E},  // red
      {0x00E0, 0x038, 0x00E0},                                                    // green
      {0x0E00, 0x1C0, 0x0E00},                                                    // blue
      {0x0246, 0x053, 0x0246},
  };
  for (const Case& c : cases) {
    command(3, 0x0042);  // entry 33
    vdp_->write_data(c.written);
    EXPECT_EQ(vdp_->cram[33], c.packed) << std::hex << c.written;
    command(8, 0x0042);
    EXPECT_EQ(vdp_->read_data(), c.read_back) << std::hex << c.written;
  }
}

// Byte address 0x80 is entry 64, which wraps to 0. 0x0002 packs to red 1, so the entry is 1.
TEST_F(VdpPortsTest, CramAddressWrapsAt64Entries) {
  command(3, 0x0080);  // entry 64 is entry 0
  vdp_->write_data(0x0002);
  EXPECT_EQ(vdp_->cram[0], 1);
}

// Code 5 writes VSRAM and code 4 reads it. Stored values keep 11 bits, entries from 40 up are not
// written, and reads there return 0 whatever the memory holds.
TEST_F(VdpPortsTest, VsramKeepsFortyElevenBitEntries) {
  command(5, 0x004E);  // entry 39
  vdp_->write_data(0xFFFF);
  EXPECT_EQ(vdp_->vsram[39], 0x7FF);
  command(5, 0x0050);  // entry 40: beyond the used entries
  vdp_->write_data(0x0123);
  EXPECT_EQ(vdp_->vsram[40], 0);
  command(4, 0x004E);
  EXPECT_EQ(vdp_->read_data(), 0x7FF);
  vdp_->vsram[41] = 0x55;  // even a stray value beyond 39 reads as 0
  command(4, 0x0052);
  EXPECT_EQ(vdp_->read_data(), 0);
}

// Code 0 reads the aligned word, high byte from 0x1234. Code 12 reads the single byte at 0x1234 ^
// 1 = 0x1235.
TEST_F(VdpPortsTest, DataReadsByCode) {
  vdp_->vram[0x1234] = 0xAB;
  vdp_->vram[0x1235] = 0xCD;
  command(0, 0x1235);  // word reads ignore bit 0
  EXPECT_EQ(vdp_->read_data(), 0xABCD);
  command(12, 0x1234);  // byte read at address ^ 1
  EXPECT_EQ(vdp_->read_data(), 0xCD);
  command(2, 0x1234);  // not a read code
  EXPECT_EQ(vdp_->read_data(), 0);
}

// Codes 0 and 8 are read codes, so data writes under them change neither VRAM nor CRAM.
TEST_F(VdpPortsTest, WritesWithReadCodesStoreNothing) {
  command(0, 0x0100);
  vdp_->write_data(0xFFFF);
  command(8, 0x0000);
  vdp_->write_data(0xFFFF);
  EXPECT_EQ(vdp_->vram[0x0100], 0);
  EXPECT_EQ(vdp_->cram[0], 0);
}

// Level 6 needs a pending vertical interrupt with register 1 bit 5 set. Level 4 needs a pending
// horizontal interrupt with register 0 bit 4 set. The vertical case wins when both qualify, and 0
// means neither. Resetting machine_.level just before the register 1 write proves that this write
// pushed the new level out.
TEST_F(VdpPortsTest, InterruptLevelFollowsRegisterWrites) {
  struct Case {
    bool vint, hint;
    uint8_t reg0, reg1;
    int level;
  };
  const Case cases[] = {
      {true, true, 0x10, 0x20, 6},  {true, true, 0x10, 0x00, 4},  {true, false, 0x10, 0x00, 0},
      {false, true, 0x10, 0x20, 4}, {false, true, 0x00, 0x20, 0}, {false, false, 0x10, 0x20, 0},
  };
  for (const Case& c : cases) {
    vdp_->vint_pending = c.vint;
    vdp_->hint_pending = c.hint;
    vdp_->write_control(uint16_t(0x8000 | c.reg0));
    machine_.level = -1;
    vdp_->write_control(uint16_t(0x8100 | c.reg1));
    EXPECT_EQ(machine_.level, c.level);
    EXPECT_EQ(vdp_->interrupt_level(), c.level);
  }
  machine_.level = -1;
  // Register 10 is not an interrupt-enable register, so writing it must not call
  // set_interrupt_level.
  vdp_->write_control(0x8A05);  // other registers leave the level alone
  EXPECT_EQ(machine_.level, -1);
}

TEST_F(VdpPortsTest, HvLatchHoldsTheValueFromWhenItWasSwitchedOn) {
  vdp_->current_line = 20;
  machine_.line_position = 0;
  vdp_->write_control(0x8002);
  EXPECT_EQ(vdp_->hv_latch_active, 1);
  uint16_t latched = vdp_->read_hv();
  EXPECT_EQ(latched, 0x1400);
  vdp_->current_line = 30;
  machine_.line_position = 1000;
  EXPECT_EQ(vdp_->read_hv(), latched);
  vdp_->write_control(0x8002);  // still set: keeps the old latch
  EXPECT_EQ(vdp_->read_hv(), latched);
  vdp_->write_control(0x8000);  // released: counts again
  EXPECT_EQ(vdp_->read_hv() >> 8, 30);
}

// The 0x4000 write leaves a first half pending, so the last check shows that reset also drops it.
// Only sprite_overflow survives reset.
TEST_F(VdpPortsTest, ResetClearsStateButKeepsSpriteOverflow) {
  vdp_->vram[5] = 1;
  vdp_->cram[5] = 1;
  vdp_->vsram[5] = 1;
  vdp_->regs[5] = 1;
  vdp_->picture[7] = 9;
  vdp_->sprite_overflow = 1;
  vdp_->sprite_collision = 1;
  vdp_->vint_pending = vdp_->hint_pending = 1;
  vdp_->hint_counter = 7;
  vdp_->dma_busy_until = 1000;
  vdp_->write_control(0x4000);
  vdp_->reset_vdp();
  EXPECT_EQ(vdp_->vram[5] + vdp_->cram[5] + vdp_->vsram[5] + vdp_->regs[5] + vdp_->picture[7], 0);
  EXPECT_EQ(vdp_->sprite_overflow, 1);
  EXPECT_EQ(vdp_->sprite_collision, 0);
  EXPECT_EQ(vdp_->vint_pending + vdp_->hint_pending + vdp_->hint_counter, 0);
  EXPECT_EQ(vdp_->dma_busy_until, 0);
  EXPECT_EQ(vdp_->command_pending, 0);
}

}  // namespace
