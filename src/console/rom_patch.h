#pragma once
// A change to the cartridge image: the words expected at `address` (none means
// "any") and the words to put there. Lists of them are how game modules
// change the ROM.

#include <cstdint>
#include <vector>

struct RomPatch {
  uint32_t address = 0;
  std::vector<uint16_t> expect;
  std::vector<uint16_t> words;
};
