// The 68000 bus rules of the hardware timing profile: Z80 bus arbitration,
// the open bus behind unused bits and the Z80 area's wait cycle. The
// original profile never calls these.
#include "console/megadrive.h"

uint16_t MegaDrive::open_bus() const {
  const uint32_t pc = cpu.pc & 0xFFFFFE;
  const uint8_t* page = cpu.read_pages[pc >> 16];
  if (page == nullptr) return 0xFFFF;
  const uint32_t offset = pc & 0xFFFF;
  return uint16_t(page[offset] << 8 | page[offset + 1]);
}

uint8_t MegaDrive::open_bus8(uint32_t address) const {
  const uint16_t word = open_bus();
  return (address & 1) ? uint8_t(word) : uint8_t(word >> 8);
}

bool MegaDrive::hardware_z80_area_access() {
  // Only the 68000 pays the wait; the Z80's own bank window accesses have theirs.
  if (!z80_slice_running) cpu.slice_cycles += 1;
  return z80_bus_granted();
}

uint8_t MegaDrive::hardware_z80_control_read8(uint32_t address) const {
  const uint16_t word = hardware_z80_control_read16(address & ~1u);
  return (address & 1) ? uint8_t(word) : uint8_t(word >> 8);
}

uint16_t MegaDrive::hardware_z80_control_read16(uint32_t address) const {
  const uint16_t floating = open_bus();
  // Only bit 8 of 0xA11100 is driven: BUSACK, low while the 68000 holds the bus.
  if ((address & 0xFFFF00) == 0xA11100) return uint16_t((floating & ~0x0100) | (z80_bus_granted() ? 0 : 0x0100));
  return floating;
}
