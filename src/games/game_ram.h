#pragma once
// Reading and writing the game's work RAM by its 68000 address
// (0xFF0000-0xFFFFFF), with the 68000's big-endian byte order. Only the low
// 16 bits of an address pick the byte, as on the console.

#include <cstdint>

#include "console/megadrive.h"

inline uint8_t ram_byte(const MegaDrive& md, uint32_t address) { return md.ram[address & 0xFFFF]; }

inline uint16_t ram_word(const MegaDrive& md, uint32_t address) {
  return uint16_t(ram_byte(md, address) << 8 | ram_byte(md, address + 1));
}

inline void set_ram_byte(MegaDrive& md, uint32_t address, uint8_t value) { md.ram[address & 0xFFFF] = value; }

inline void set_ram_word(MegaDrive& md, uint32_t address, uint16_t value) {
  set_ram_byte(md, address, uint8_t(value >> 8));
  set_ram_byte(md, address + 1, uint8_t(value));
}

inline void set_ram_long(MegaDrive& md, uint32_t address, uint32_t value) {
  set_ram_word(md, address, uint16_t(value >> 16));
  set_ram_word(md, address + 2, uint16_t(value));
}
