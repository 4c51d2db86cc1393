#pragma once
// Pixel codes of two neighbouring pixels looked up at once. The combining pass
// otherwise spends most of its time fetching one code per pixel; one lookup
// per pair halves that on the lines that can use it.

#include <cstdint>
#include <cstring>

namespace vdp_pairs {

// Palette and colour bits of every lane (bits 6 and 7 of each lane clear).
constexpr uint64_t kPaletteColourLanes = 0x3F3F3F3F3F3F3F3Full;

class PairCodes {
 public:
  // Index: palette and colour of the left pixel in bits 0-5, of the right one
  // in bits 8-13, which is what two neighbouring lanes hold.
  static constexpr unsigned kEntries = 0x3F3F + 1;

  // `codes` holds the code of each of the 64 palette-and-colour values.
  void build(const uint16_t* codes) {
    for (unsigned right = 0; right < 64; ++right) {
      for (unsigned left = 0; left < 64; ++left) {
        entries_[right << 8 | left][0] = codes[left];
        entries_[right << 8 | left][1] = codes[right];
      }
    }
  }

  // Codes of eight pixels whose lanes (lane k = pixel k) hold only palette and colour bits.
  void store(uint16_t* out, uint64_t lanes) const {
    std::memcpy(out, entries_[lanes & 0x3F3F], 4);
    std::memcpy(out + 2, entries_[lanes >> 16 & 0x3F3F], 4);
    std::memcpy(out + 4, entries_[lanes >> 32 & 0x3F3F], 4);
    std::memcpy(out + 6, entries_[lanes >> 48 & 0x3F3F], 4);
  }

 private:
  uint16_t entries_[kEntries][2] = {};
};

}  // namespace vdp_pairs
