#pragma once
// A copy of a shared ROM padded to `size` and forged to carry `crc`, the way
// a supported game's cartridge is recognised.

#include <cstdint>
#include <string>
#include <vector>

#include "games/crc_forge.h"
#include "program_runner.h"

inline std::vector<uint8_t> forged_rom(const std::string& source, size_t size, uint32_t crc) {
  std::vector<uint8_t> bytes = file_bytes(source);
  bytes.resize(size, 0xFF);
  forge_crc32(bytes, size - 4, crc);
  return bytes;
}
