#pragma once
// The one cartridge image the fuzz targets know: small, mostly zeros so its
// zipped seeds stay tiny, with a header the finder recognises.

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/crc32.h"
#include "console/rom_finder.h"

inline std::vector<uint8_t> fuzz_rom() {
  std::vector<uint8_t> rom(0x20000, 0);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE", 15);
  std::memcpy(&rom[0x120], "FUZZ GLOAM", 10);
  std::memcpy(&rom[0x150], "FUZZ GLOAM", 10);
  std::memcpy(&rom[0x18B], "-01", 3);
  std::memcpy(&rom[0x1F0], "U", 1);
  for (size_t i = 0x200; i < rom.size(); i += 0x1000) rom[i] = uint8_t(i >> 12);
  return rom;
}

inline std::vector<KnownRom> fuzz_known_roms() {
  const std::vector<uint8_t> rom = fuzz_rom();
  return {{crc32(rom), uint32_t(rom.size()), "GLOAM"}, {0x12345678, 0x20000, "=FUZZGLOAM|OTHER"}};
}
