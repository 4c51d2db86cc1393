// Stand-in until the Z80 interpreter lands: consumes its cycles.
#include "console/z80/z80.h"

int Z80::run(int cycles) {
  if (cycles <= 0) return 0;
  slice_cycles = cycles;
  return cycles;
}

void Z80::reset_registers() {
  a = f = 0xFF;
  sp = 0xFFFF;
  pc = wz = 0;
  i = r = 0;
  interrupt_mode = iff1 = iff2 = halted = 0;
  nmi_request = ei_shield = 0;
}
