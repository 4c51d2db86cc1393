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

[[gnu::always_inline]] inline int Z80::execute_one() {
  previous_q_ = q;
  q = 0;
  const uint8_t op = fetch_opcode();
  if (op != 0xDD && op != 0xFD) [[likely]]
    return execute_main<kHL>(op);
  return execute_prefixed(op);
}

int Z80::execute_prefixed(uint8_t op) {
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

int Z80::step() { return execute_one(); }

int Z80::idle_jump_cycles() const {
  // Only plain memory can be read ahead: the bank window's reads cost wait
  // cycles and reach devices.
  const uint8_t* page = pages[pc >> 13];
  const unsigned offset = pc & 0x1FFF;
  if (!page || offset > 0x1FFD) return 0;
  const uint8_t op = page[offset];
  if (op == 0xC3 && (page[offset + 1] | page[offset + 2] << 8) == pc) return 10;  // JP to itself
  if (op == 0x18 && page[offset + 1] == 0xFE) return 12;                          // JR to itself
  return 0;
}

int Z80::skip_idle_jumps(int remaining) {
  // Every further pass of the loop is the same: one opcode fetch from plain
  // memory, no flags, WZ the target. Nothing inside the slice can end it: the
  // interrupt line only changes between slices, and a stop is only requested
  // from a bus callback, which plain memory does not call.
  if (extra_cycles || stop_request || nmi_request || (interrupt_line && iff1)) return 0;
  const int cost = idle_jump_cycles();
  if (!cost) return 0;
  const int passes = (remaining + cost - 1) / cost;
  previous_q_ = q = 0;
  r = advance_refresh(r, passes & 0x7F);
  return passes * cost;
}

[[gnu::always_inline]] inline int Z80::idle_slice(int cycles) {
  // A whole slice spent in a jump to itself: what the loop below does, in
  // closed form. Its first pass runs as an ordinary instruction (the opcode
  // fetch steps R, the jump leaves WZ at its target, Q is cleared), then
  // skip_idle_jumps adds the passes the rest of the slice needs; both together
  // make ceil(cycles / cost) passes. Only a slice that starts with nothing to
  // interrupt it and no wait cycles owed can take this path, exactly the
  // conditions under which the loop would reach skip_idle_jumps. The opcode
  // is looked at first: a busy Z80 leaves at once.
  const int cost = idle_jump_cycles();
  if (!cost) return 0;
  if (halted || ei_shield || extra_cycles || stop_request || nmi_request || (interrupt_line && iff1)) return 0;
  const int passes = (cycles + cost - 1) / cost;
  // One pass leaves PREVIOUS_Q as Q was; more passes clear it as well.
  previous_q_ = passes == 1 ? q : 0;
  q = 0;
  r = advance_refresh(r, passes & 0x7F);
  wz = pc;
  const int executed = passes * cost;
  slice_cycles = executed;
  return executed;
}

int Z80::run(int cycles) {
  slice_cycles = 0;
  if (cycles <= 0) return 0;
  if (const int idle = idle_slice(cycles)) return idle;
  running = 1;
  int executed = 0;
  do {
    if (nmi_request || (interrupt_line && iff1 && !ei_shield)) [[unlikely]] {
      executed += take_interrupt();
    } else if (halted) [[unlikely]] {
      const int steps = executed < cycles ? (cycles - executed + 3) / 4 : 1;
      r = advance_refresh(r, steps & 0x7F);
      executed += steps * 4;
    } else {
      ei_shield = 0;
      const uint16_t start = pc;
      executed += execute_one();
      // A jump to itself can only be left by an interrupt.
      if (pc == start && executed < cycles) [[unlikely]]
        executed += skip_idle_jumps(cycles - executed);
    }
    executed += extra_cycles;
    extra_cycles = 0;
    slice_cycles = executed;
  } while (executed < cycles && !stop_request);
  stop_request = 0;
  running = 0;
  return executed;
}
