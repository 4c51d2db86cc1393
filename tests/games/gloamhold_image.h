#pragma once
// A cartridge the program takes for Gloamhold without any of its code: our
// wide_stage fixture (a still picture) padded to the game's size with erased
// words, the 4:3 words the widescreen patches expect written at every patch
// site, and four bytes at the very end steering the CRC-32 to the game's.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "games/crc_forge.h"
#include "games/gloamhold.h"
#include "games/gloamhold_wide.h"

inline std::vector<uint8_t> forged_gloamhold_image() {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/wide_stage.bin", std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.empty()) return image;
  const Gloamhold game;
  image.resize(game.rom_size(), 0xFF);
  // Row 22 only exists above 64; the widest list holds every site.
  for (const RomPatch& row : gloamhold_wide::patch_rows(gloamhold_wide::kMaxWide)) {
    for (size_t j = 0; j < row.expect.size(); ++j) {
      image[row.address + 2 * j] = uint8_t(row.expect[j] >> 8);
      image[row.address + 2 * j + 1] = uint8_t(row.expect[j]);
    }
  }
  forge_crc32(image, image.size() - 4, game.rom_crc());
  return image;
}
