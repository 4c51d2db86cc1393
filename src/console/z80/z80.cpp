// The slice loop, interrupt acceptance and prefix chains. The instruction
// groups live in z80_main.cpp, z80_cb.cpp and z80_ed.cpp.
#include "console/z80/z80.h"

namespace {

// A chain of DD/FD prefixes is one instruction to the processor, so nothing
// would look at interrupts while a program runs through a long block of them.
constexpr int kMaxPrefixes = 64;

constexpr uint8_t advance_refresh(uint8_t r, int count) { return uint8_t((r & 0x80) | ((r + count) & 0x7F)); }

}  // namespace

void Z80::reset_registers() {
  a = f = 0xFF;
  sp = 0xFFFF;
  pc = wz = 0;
  i = r = 0;
  interrupt_mode = iff1 = iff2 = halted = 0;
  nmi_request = ei_shield = 0;
  q = previous_q_ = 0;
}

int Z80::take_interrupt() {
  push16(pc);
  r = advance_refresh(r, 1);
  halted = 0;
  iff1 = 0;
  q = 0;
  if (nmi_request) {
    nmi_request = 0;
    pc = wz = 0x0066;
    return 11;
  }
  iff2 = 0;
  if (interrupt_mode == 2) {
    // Nothing drives the data bus during the acknowledge, so the vector's low byte reads 0xFF.
    pc = wz = read16(uint16_t(i << 8 | 0xFF));
    return 19;
  }
  pc = wz = 0x0038;
  return 13;
}

int Z80::step() {
  previous_q_ = q;
  q = 0;
  uint8_t op = fetch_opcode();
  if (op != 0xDD && op != 0xFD) return execute_main<kHL>(op);
  int cycles = 0;
  int prefixes = 0;
  for (;;) {
    const bool iy_selected = op == 0xFD;
    cycles += 4;
    ++prefixes;
    op = fetch_opcode();
    if (op == 0xDD || op == 0xFD) {
      if (prefixes == kMaxPrefixes) {
        // Give the prefix back; it starts the next instruction and is read
        // again then (a second bus read, harmless for RAM and the bank window).
        pc = uint16_t(pc - 1);
        r = advance_refresh(r, 127);
        return cycles;
      }
      continue;
    }
    return cycles + (iy_selected ? execute_main<kIY>(op) : execute_main<kIX>(op));
  }
}

int Z80::run(int cycles) {
  slice_cycles = 0;
  if (cycles <= 0) return 0;
  running = 1;
  int executed = 0;
  do {
    if (nmi_request || (interrupt_line && iff1 && !ei_shield)) {
      executed += take_interrupt();
    } else if (halted) {
      const int steps = executed < cycles ? (cycles - executed + 3) / 4 : 1;
      r = advance_refresh(r, steps & 0x7F);
      executed += steps * 4;
    } else {
      ei_shield = 0;
      executed += step();
    }
    executed += extra_cycles;
    extra_cycles = 0;
    slice_cycles = executed;
  } while (executed < cycles && !stop_request);
  stop_request = 0;
  running = 0;
  return executed;
}
