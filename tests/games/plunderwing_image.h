#pragma once
// A cartridge the program takes for Plunderwing (either revision) without
// any of its code: our wide_stage fixture (a still picture) padded to the
// revision's size with erased words, the revision mark in the header for
// REV 01, the 4:3 words the widescreen patches expect written at every
// patch site of that revision, and four bytes at the very end steering the
// CRC-32 to the revision's.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "games/crc_forge.h"
#include "games/plunderwing.h"
#include "games/plunderwing_revision.h"
#include "games/plunderwing_wide.h"

// Writes the expected words of every site patch (not the routines, whose
// erased area is already there) of the widest configurations.
inline void write_plunderwing_sites(std::vector<uint8_t>& image, bool rev01) {
  const plunderwing_wide::Target target(rev01);
  const uint32_t area = plunderwing_revision(rev01).patch_area;
  for (bool fix : {false, true}) {
    for (const PatchGroup& group : plunderwing_wide::patch_groups(target, plunderwing_wide::kMaxWide, fix)) {
      for (const RomPatch& patch : group) {
        if (patch.address >= area) continue;
        for (size_t j = 0; j < patch.expect.size(); ++j) {
          image[patch.address + 2 * j] = uint8_t(patch.expect[j] >> 8);
          image[patch.address + 2 * j + 1] = uint8_t(patch.expect[j]);
        }
      }
    }
  }
}

inline std::vector<uint8_t> forged_plunderwing_image(bool rev01) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/wide_stage.bin", std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.empty()) return image;
  const RomVariant variant = Plunderwing().rom_variants()[rev01 ? 1 : 0];
  image.resize(variant.size, 0xFF);
  if (rev01) {
    image[0x18C] = '0';
    image[0x18D] = '1';
  }
  write_plunderwing_sites(image, rev01);
  forge_crc32(image, image.size() - 4, variant.crc);
  return image;
}
