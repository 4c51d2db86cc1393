// Stand-in until the interpreter lands.
#include "console/m68k/m68k.h"

M68k::M68k() {}
int M68k::run(int cycles) { return cycles > 0 ? cycles : 0; }
void M68k::reset_cpu() {}
uint16_t M68k::status_register() const {
  return uint16_t(sr_system | flag_x << 4 | flag_n << 3 | flag_z << 2 | flag_v << 1 | flag_c);
}
void M68k::set_status_register(uint16_t value) { sr_system = value & 0xA700; }
