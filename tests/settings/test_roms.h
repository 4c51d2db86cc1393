#pragma once
// Synthetic cartridge images for the ROM search tests: a console header with
// chosen names and regions over deterministic filler, and the copier's
// interleaved layout of an image.

#include <cstdint>
#include <cstring>
#include <vector>

struct TestRomHeader {
  const char* name = "SHADOW OF THE GLOAM";
  const char* regions = "U  ";
  const char* serial_tail = "-00";  // bytes 0x18B..0x18D
};

// A small cartridge image with a console header and deterministic contents.
inline std::vector<uint8_t> make_rom(size_t size, uint32_t seed, const TestRomHeader& header = {}) {
  std::vector<uint8_t> rom(size);
  uint32_t x = seed;
  for (auto& b : rom) b = uint8_t((x = x * 1664525 + 1013904223) >> 24);
  std::memset(&rom[0x100], ' ', 0x100);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE", 15);
  std::memcpy(&rom[0x120], header.name, std::strlen(header.name));
  std::memcpy(&rom[0x150], header.name, std::strlen(header.name));
  std::memcpy(&rom[0x180], "GM 00001234", 11);
  std::memcpy(&rom[0x18B], header.serial_tail, 3);
  std::memcpy(&rom[0x1F0], header.regions, 3);
  return rom;
}

// The copier layout: a 512-byte header, then per 16 KiB block the odd bytes
// followed by the even bytes.
inline std::vector<uint8_t> interleave(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out(512, 0);
  for (size_t block = 0; block < image.size(); block += 0x4000) {
    for (size_t k = 0; k < 0x2000; ++k) out.push_back(image[block + 2 * k + 1]);
    for (size_t k = 0; k < 0x2000; ++k) out.push_back(image[block + 2 * k]);
  }
  return out;
}
