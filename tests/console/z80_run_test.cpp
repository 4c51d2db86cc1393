// The slice loop: interrupt acceptance, the EI shield, HALT, NMI, wait cycles,
// stop requests and the register reset.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "console/z80/z80.h"

namespace {

constexpr uint16_t kWatchAddress = 0x8000;  // writes here are reported to the test

struct Rig {
  Z80 cpu;
  uint8_t memory[0x10000] = {};
  int wait_per_access = 0;           // extra cycles added on every memory access
  bool stop_on_watch_write = false;  // a write to kWatchAddress requests a stop
  int slice_cycles_at_watch = -1;    // cpu.slice_cycles seen during that write

  Rig() {
    cpu.bus = {this, read, write, nullptr, nullptr};
    cpu.reset_registers();
    cpu.sp = 0xF000;
  }
  void load(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) memory[address++] = byte;
  }
  uint16_t stacked_word() const { return uint16_t(memory[cpu.sp] | memory[uint16_t(cpu.sp + 1)] << 8); }

  static uint8_t read(void* user, uint16_t address) {
    Rig& rig = *static_cast<Rig*>(user);
    rig.cpu.extra_cycles += rig.wait_per_access;
    return rig.memory[address];
  }
  static void write(void* user, uint16_t address, uint8_t value) {
    Rig& rig = *static_cast<Rig*>(user);
    rig.cpu.extra_cycles += rig.wait_per_access;
    rig.memory[address] = value;
    if (address == kWatchAddress) {
      rig.slice_cycles_at_watch = rig.cpu.slice_cycles;
      if (rig.stop_on_watch_write) rig.cpu.stop_request = 1;
    }
  }
};

constexpr uint8_t kNop = 0x00, kHalt = 0x76, kDi = 0xF3, kEi = 0xFB, kRet = 0xC9, kIncB = 0x04;

TEST(Z80Run, ModeOneHandlerRunsOnceWhileTheLineIsHeld) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {0xED, 0x56, kEi, 0x18, 0xFE});  // IM 1; EI; JR $
  rig->load(0x0038, {kIncB, kRet});                  // the handler leaves interrupts disabled
  rig->cpu.run(100);
  EXPECT_EQ(rig->cpu.b, 0);
  rig->cpu.interrupt_line = 1;
  for (int slice = 0; slice < 10; ++slice) rig->cpu.run(228);
  EXPECT_EQ(rig->cpu.b, 1);
  EXPECT_EQ(rig->cpu.iff1, 0);
  EXPECT_EQ(rig->cpu.iff2, 0);
  EXPECT_EQ(rig->cpu.pc, 0x0003);
  EXPECT_EQ(rig->cpu.sp, 0xF000);
}

TEST(Z80Run, InterruptAcceptancePushesPcAndCostsTheModesCycles) {
  struct Case {
    uint8_t mode;
    uint16_t target;
    int cycles;
  };
  for (const Case& c : {Case{0, 0x0038, 13}, Case{1, 0x0038, 13}, Case{2, 0x5634, 19}}) {
    SCOPED_TRACE(int(c.mode));
    auto rig = std::make_unique<Rig>();
    rig->cpu.pc = 0x1234;
    rig->cpu.i = 0x12;
    rig->load(0x12FF, {0x34, 0x56});  // the mode-2 vector: the data bus reads 0xFF
    rig->cpu.interrupt_mode = c.mode;
    rig->cpu.iff1 = rig->cpu.iff2 = 1;
    rig->cpu.interrupt_line = 1;
    const uint8_t r_before = rig->cpu.r;
    EXPECT_EQ(rig->cpu.run(1), c.cycles);
    EXPECT_EQ(rig->cpu.pc, c.target);
    EXPECT_EQ(rig->cpu.wz, c.target);
    EXPECT_EQ(rig->cpu.sp, 0xEFFE);
    EXPECT_EQ(rig->stacked_word(), 0x1234);
    EXPECT_EQ(rig->cpu.iff1, 0);
    EXPECT_EQ(rig->cpu.iff2, 0);
    EXPECT_EQ(rig->cpu.r, uint8_t(r_before + 1));
  }
}

TEST(Z80Run, InstructionAfterEiRunsBeforeTheInterrupt) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {0xED, 0x56, kEi, kIncB, kIncB, kHalt});
  rig->load(0x0038, {0x48, kHalt});  // LD C,B; HALT
  rig->cpu.interrupt_line = 1;
  rig->cpu.run(200);
  EXPECT_EQ(rig->cpu.c, 1);  // exactly one INC B ran after EI
  EXPECT_EQ(rig->stacked_word(), 0x0004);
}

TEST(Z80Run, HaltWithInterruptsDisabledConsumesEverySlice) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {kDi, kHalt});
  rig->cpu.interrupt_line = 1;
  for (int slice : {1000, 333, 2}) {
    SCOPED_TRACE(slice);
    const int executed = rig->cpu.run(slice);
    EXPECT_GE(executed, slice);
    EXPECT_LT(executed, slice + 4);
    EXPECT_EQ(executed % 4, 0);
    EXPECT_EQ(rig->cpu.pc, 0x0002);
    EXPECT_EQ(rig->cpu.halted, 1);
  }
  // Every halted step is an opcode fetch as far as R is concerned.
  EXPECT_EQ(rig->cpu.r, uint8_t((2 + (1000 - 8) / 4 + 84 + 1) & 0x7F));
}

TEST(Z80Run, InterruptLeavesHaltWithTheAddressAfterIt) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {0xED, 0x56, kEi, kHalt, kNop});
  rig->load(0x0038, {kIncB, kHalt});
  rig->cpu.run(100);
  EXPECT_EQ(rig->cpu.halted, 1);
  rig->cpu.interrupt_line = 1;
  rig->cpu.run(100);
  EXPECT_EQ(rig->cpu.b, 1);
  EXPECT_EQ(rig->stacked_word(), 0x0004);
}

TEST(Z80Run, NmiIsTakenEvenWithInterruptsDisabledAndRetnRestoresIff1) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {kEi, kHalt});
  rig->load(0x0066, {kIncB, 0xED, 0x45});  // INC B; RETN
  rig->cpu.run(1);                         // EI: the shield is up and IFF1 is set
  ASSERT_EQ(rig->cpu.ei_shield, 1);
  rig->cpu.nmi_request = 1;
  EXPECT_EQ(rig->cpu.run(1), 11);
  EXPECT_EQ(rig->cpu.pc, 0x0066);
  EXPECT_EQ(rig->cpu.wz, 0x0066);
  EXPECT_EQ(rig->cpu.nmi_request, 0);
  EXPECT_EQ(rig->cpu.iff1, 0);
  EXPECT_EQ(rig->cpu.iff2, 1);
  EXPECT_EQ(rig->stacked_word(), 0x0001);
  rig->cpu.run(100);  // INC B, RETN, then HALT for the rest
  EXPECT_EQ(rig->cpu.b, 1);
  EXPECT_EQ(rig->cpu.iff1, 1);
  EXPECT_EQ(rig->cpu.halted, 1);
  EXPECT_EQ(rig->cpu.pc, 0x0002);
}

TEST(Z80Run, WaitCyclesAreFoldedInAndSliceCyclesTrackEachInstruction) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {kNop, kNop, 0x32, 0x00, 0x80, kHalt});  // NOP; NOP; LD (0x8000),A; HALT
  rig->wait_per_access = 3;
  const int executed = rig->cpu.run(30);
  // NOPs: 4 + 3 each; LD (nn),A: 13 + 4 accesses * 3 = 25; then HALT and halted steps.
  EXPECT_EQ(rig->slice_cycles_at_watch, 14);
  EXPECT_GE(executed, 30);
  EXPECT_EQ(rig->cpu.extra_cycles, 0);
  EXPECT_EQ(rig->cpu.slice_cycles, executed);
}

TEST(Z80Run, StopRequestEndsTheSliceAfterTheInstruction) {
  auto rig = std::make_unique<Rig>();
  rig->load(0x0000, {0x32, 0x00, 0x80, kIncB, kIncB});
  rig->stop_on_watch_write = true;
  EXPECT_EQ(rig->cpu.run(1000), 13);
  EXPECT_EQ(rig->cpu.pc, 0x0003);
  EXPECT_EQ(rig->cpu.stop_request, 0);
  EXPECT_EQ(rig->cpu.running, 0);
  EXPECT_EQ(rig->cpu.run(8), 8);
  EXPECT_EQ(rig->cpu.b, 2);
}

TEST(Z80Run, NonPositiveSliceDoesNothing) {
  auto rig = std::make_unique<Rig>();
  rig->cpu.interrupt_line = 1;
  rig->cpu.iff1 = 1;
  EXPECT_EQ(rig->cpu.run(0), 0);
  EXPECT_EQ(rig->cpu.run(-5), 0);
  EXPECT_EQ(rig->cpu.pc, 0);
}

TEST(Z80Run, LongPrefixChainLetsTheSliceLoopSeeInterrupts) {
  auto rig = std::make_unique<Rig>();
  std::memset(rig->memory, 0xDD, 100);
  rig->memory[100] = 0x21;  // LD IX,nn: the prefixes left over still apply
  rig->load(101, {0x34, 0x12, kHalt});
  EXPECT_EQ(rig->cpu.run(1), 64 * 4);
  EXPECT_EQ(rig->cpu.pc, 64);
  rig->cpu.interrupt_mode = 1;
  rig->cpu.iff1 = 1;
  rig->cpu.interrupt_line = 1;
  EXPECT_EQ(rig->cpu.run(1), 13);
  EXPECT_EQ(rig->stacked_word(), 64);

  auto plain = std::make_unique<Rig>();
  std::memset(plain->memory, 0xDD, 100);
  plain->load(100, {0x21, 0x34, 0x12, kHalt});
  plain->cpu.run(1000);
  EXPECT_EQ(plain->cpu.ix, 0x1234);
  EXPECT_EQ(plain->cpu.hl(), 0);
  EXPECT_EQ(plain->cpu.pc, 104);
}

TEST(Z80Run, ResetKeepsTheGeneralRegistersAndTheInterruptLine) {
  Z80 cpu;
  cpu.set_bc(0x1122), cpu.set_de(0x3344), cpu.set_hl(0x5566);
  cpu.ix = 0x7788, cpu.iy = 0x99AA;
  cpu.a_ = 0x01, cpu.f_ = 0x02, cpu.b_ = 0x03, cpu.c_ = 0x04;
  cpu.set_af(0x1234), cpu.sp = 0x4321, cpu.pc = 0x5555, cpu.wz = 0x6666;
  cpu.i = 7, cpu.r = 9, cpu.interrupt_mode = 2, cpu.iff1 = cpu.iff2 = cpu.halted = 1;
  cpu.nmi_request = cpu.ei_shield = cpu.interrupt_line = 1;
  cpu.reset_registers();
  EXPECT_EQ(cpu.bc(), 0x1122);
  EXPECT_EQ(cpu.de(), 0x3344);
  EXPECT_EQ(cpu.hl(), 0x5566);
  EXPECT_EQ(cpu.ix, 0x7788);
  EXPECT_EQ(cpu.iy, 0x99AA);
  EXPECT_EQ(cpu.a_ << 24 | cpu.f_ << 16 | cpu.b_ << 8 | cpu.c_, 0x01020304);
  EXPECT_EQ(cpu.interrupt_line, 1);
  EXPECT_EQ(cpu.af(), 0xFFFF);
  EXPECT_EQ(cpu.sp, 0xFFFF);
  EXPECT_EQ(cpu.pc, 0);
  EXPECT_EQ(cpu.wz, 0);
  EXPECT_EQ(cpu.i | cpu.r | cpu.interrupt_mode | cpu.iff1 | cpu.iff2 | cpu.halted, 0);
  EXPECT_EQ(cpu.nmi_request | cpu.ei_shield, 0);
}

// A loop that jumps to itself is run out in one go when it sits in memory the
// core reads through its page pointers; the same program read through the
// callbacks runs pass by pass. Both must end every slice in the same state.
TEST(Z80Run, IdleJumpLoopInPageMemoryEndsEachSliceAsSteppingDoes) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> program;  // at 0x0100
  };
  const Case cases[] = {
      {"JP $", {0xC3, 0x00, 0x01}},
      {"JR $", {0x18, 0xFE}},
      {"SCF; JP $ (flags of the first pass)", {0x37, 0xC3, 0x01, 0x01}},
      {"IM 1; EI; JP $ then the line rises", {0xED, 0x56, kEi, 0xC3, 0x03, 0x01}},
      {"LD B,3; DJNZ $: not an idle loop", {0x06, 0x03, 0x10, 0xFE, 0x18, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto paged = std::make_unique<Rig>(), stepped = std::make_unique<Rig>();
    for (int i = 0; i < 8; ++i) paged->cpu.pages[i] = paged->memory + 0x2000 * i;
    for (Rig* rig : {paged.get(), stepped.get()}) {
      rig->load(0x0100, c.program);
      rig->load(0x0038, {kIncB, kEi, kRet});
      rig->cpu.pc = 0x0100;
      rig->cpu.r = 0x85;
    }
    for (int slice : {1, 7, 10, 11, 76, 77, 300, 1000}) {
      if (slice == 300) paged->cpu.interrupt_line = stepped->cpu.interrupt_line = 1;
      ASSERT_EQ(paged->cpu.run(slice), stepped->cpu.run(slice)) << slice;
      const Z80 &a = paged->cpu, &b = stepped->cpu;
      ASSERT_EQ(a.pc, b.pc) << slice;
      ASSERT_EQ(a.r, b.r) << slice;
      ASSERT_EQ(a.wz, b.wz) << slice;
      ASSERT_EQ(a.af(), b.af()) << slice;
      ASSERT_EQ(a.bc(), b.bc()) << slice;
      ASSERT_EQ(a.q, b.q) << slice;
      ASSERT_EQ(a.sp, b.sp) << slice;
    }
  }
}

}  // namespace
