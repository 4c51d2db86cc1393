#pragma once
// Pattern decoding shared by the planes, the window and the sprites.

#include <cstdint>

namespace vdp_tiles {

// Layer byte bits carried by every pixel of a tile: palette and priority.
inline uint8_t layer_bits(uint16_t attribute) {
  return uint8_t(((attribute >> 13) & 3) << 4 | ((attribute & 0x8000) ? 0x80 : 0));
}

// One 8-pixel row of `tile` (row 0..7, already flipped vertically) into
// layer bytes. The pattern address wraps within the 64 KiB VRAM.
inline void decode_row(const uint8_t* vram, unsigned tile, int row, bool h_flip, uint8_t bits, uint8_t* out) {
  unsigned at = ((tile & 0x7FF) * 32 + unsigned(row) * 4) & 0xFFFC;
  for (int k = 0; k < 4; ++k) {
    uint8_t pair = vram[at + k];
    uint8_t left = uint8_t(pair >> 4 | bits);
    uint8_t right = uint8_t((pair & 0x0F) | bits);
    if (h_flip) {
      out[7 - 2 * k] = left;
      out[6 - 2 * k] = right;
    } else {
      out[2 * k] = left;
      out[2 * k + 1] = right;
    }
  }
}

// Row of a name-table entry (plane or window cell) at pixel row `row` of the cell.
inline void decode_entry(const uint8_t* vram, uint16_t entry, int row, uint8_t* out) {
  int flipped = (entry & 0x1000) ? 7 - row : row;
  decode_row(vram, entry & 0x7FF, flipped, (entry & 0x0800) != 0, layer_bits(entry), out);
}

inline uint16_t read_word(const uint8_t* vram, unsigned address) {
  return uint16_t(vram[address & 0xFFFF] << 8 | vram[(address + 1) & 0xFFFF]);
}

}  // namespace vdp_tiles
