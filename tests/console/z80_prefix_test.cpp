// DD/FD prefix combinations that single-step vectors do not reach: chains of
// mixed prefixes, and prefixes in front of groups that ignore them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/z80/z80.h"

namespace {

// Flat 64 KiB address space that the CPU reaches through the static callbacks, which cast the user
// pointer back to a Memory.
struct Memory {
  uint8_t bytes[0x10000] = {};
  static uint8_t read(void* user, uint16_t address) { return static_cast<Memory*>(user)->bytes[address]; }
  static void write(void* user, uint16_t address, uint8_t value) {
    static_cast<Memory*>(user)->bytes[address] = value;
  }
};

// One instruction to step, with its cycle count and the registers expected afterwards; r counts
// opcode fetches, one per prefix or opcode byte and none for a displacement or operand.
struct PrefixCase {
  const char* name;
  std::vector<uint8_t> program;
  int cycles;
  uint16_t ix, iy, hl, bc, de;
  uint8_t r;
};

TEST(Z80Prefixes, ChainsAndIgnoredPrefixes) {
  // Before each case: HL = 0x1111, IX = 0x2222, IY = 0x3333, BC = DE = 0,
  // memory 0x4000 holds 0xBEEF.
  const PrefixCase cases[] = {
      {"last of a mixed chain wins (IY)",
       {0xDD, 0xFD, 0x21, 0x34, 0x12},
       18,
       0x2222,
       0x1234,
       0x1111,
       0,
       0,
       3},
      {"last of a mixed chain wins (IX)",
       {0xFD, 0xDD, 0x21, 0x34, 0x12},
       18,
       0x1234,
       0x3333,
       0x1111,
       0,
       0,
       3},
      {"ED ignores a prefix", {0xDD, 0xED, 0x6B, 0x00, 0x40}, 24, 0x2222, 0x3333, 0xBEEF, 0, 0, 3},
      {"EX DE,HL ignores a prefix", {0xDD, 0xEB}, 8, 0x2222, 0x3333, 0x0000, 0, 0x1111, 2},
      {"LD H,(IX+d) keeps H", {0xDD, 0x66, 0x01}, 19, 0x2222, 0x3333, 0x0011, 0, 0, 2},
      {"LD IXH,B uses the half", {0xDD, 0x60}, 8, 0x0022, 0x3333, 0x1111, 0, 0, 2},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Heap allocation keeps the 64 KiB array off the stack.
    auto memory = std::make_unique<Memory>();
    for (size_t k = 0; k < c.program.size(); ++k) memory->bytes[k] = c.program[k];
    // Little-endian 0xBEEF at 0x4000 is what LD HL,(nn) loads in the ED case.
    memory->bytes[0x4000] = 0xEF;
    memory->bytes[0x4001] = 0xBE;
    memory->bytes[0x2223] = 0x00;  // (IX+1)
    Z80 cpu;
    // Only the read and write callbacks are wired; the last two entries are null.
    cpu.bus = {memory.get(), Memory::read, Memory::write, nullptr, nullptr};
    cpu.set_hl(0x1111), cpu.ix = 0x2222, cpu.iy = 0x3333;
    // A single step takes the whole prefix chain and its instruction, so pc must land just past
    // the program.
    EXPECT_EQ(cpu.step(), c.cycles);
    EXPECT_EQ(cpu.pc, c.program.size());
    EXPECT_EQ(cpu.ix, c.ix);
    EXPECT_EQ(cpu.iy, c.iy);
    EXPECT_EQ(cpu.hl(), c.hl);
    EXPECT_EQ(cpu.bc(), c.bc);
    EXPECT_EQ(cpu.de(), c.de);
    EXPECT_EQ(cpu.r, c.r);
  }
}

}  // namespace
