#pragma once
// Pattern decoding shared by the planes, the window and the sprites. A tile row
// is decoded as one 64-bit group of eight layer bytes whose first byte in
// memory is the leftmost pixel, so rows are assembled eight pixels at a time.

#include <bit>
#include <cstdint>
#include <cstring>

namespace vdp_tiles {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// Layer byte bits carried by every pixel of a tile: palette and priority.
constexpr uint8_t layer_bits(uint16_t attribute) {
  return uint8_t(((attribute >> 13) & 3) << 4 | ((attribute & 0x8000) ? 0x80 : 0));
}

inline uint16_t read_word(const uint8_t* vram, unsigned address) {
  return uint16_t(vram[address & 0xFFFF] << 8 | vram[(address + 1) & 0xFFFF]);
}

inline uint64_t reverse_bytes(uint64_t x) {
  x = x << 32 | x >> 32;
  x = (x & 0x0000FFFF0000FFFFull) << 16 | (x >> 16 & 0x0000FFFF0000FFFFull);
  return (x & 0x00FF00FF00FF00FFull) << 8 | (x >> 8 & 0x00FF00FF00FF00FFull);
}

// Stores the first `count` (0..8) pixels of a group.
inline void store_group(uint8_t* out, uint64_t group, int count) {
  if constexpr (std::endian::native == std::endian::big) group = reverse_bytes(group);
  if (count == 8) {
    std::memcpy(out, &group, 8);
    return;
  }
  for (int k = 0; k < count; ++k) out[k] = uint8_t(group >> (8 * k));
}

// Eight layer bytes from out[0..7] as a group.
inline uint64_t load_group(const uint8_t* in) {
  uint64_t group;
  std::memcpy(&group, in, 8);
  if constexpr (std::endian::native == std::endian::big) group = reverse_bytes(group);
  return group;
}

// 1 in the lowest bit of every byte whose colour is not 0.
inline uint64_t opaque_lanes(uint64_t group) {
  constexpr uint64_t kColours = 0x0F0F0F0F0F0F0F0Full;
  return (((group & kColours) + kColours) >> 4) & kEveryByte;
}

// One row of `tile` (row 0..7, already flipped vertically); byte k of the value
// is pixel k. The pattern address wraps within the 64 KiB VRAM.
inline uint64_t decode_group(const uint8_t* vram, unsigned tile, int row, bool h_flip, uint8_t bits) {
  unsigned at = ((tile & 0x7FF) * 32 + unsigned(row) * 4) & 0xFFFC;
  uint64_t x;
  if (h_flip) {
    // Nibble k counted from the low end is pixel 7 - k.
    x = uint64_t(vram[at]) << 24 | uint64_t(vram[at + 1]) << 16 | uint64_t(vram[at + 2]) << 8 | vram[at + 3];
  } else {
    // Bytes in reverse order with their nibbles swapped: nibble k is pixel k.
    x = uint64_t(vram[at + 3]) << 24 | uint64_t(vram[at + 2]) << 16 | uint64_t(vram[at + 1]) << 8 | vram[at];
    x = (x & 0x0F0F0F0F) << 4 | (x >> 4 & 0x0F0F0F0F);
  }
  // Spread the eight nibbles into eight bytes, nibble k into byte k.
  x = (x | x << 16) & 0x0000FFFF0000FFFFull;
  x = (x | x << 8) & 0x00FF00FF00FF00FFull;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
  return x | bits * kEveryByte;
}

// Row of a name-table entry (plane or window cell) at pixel row `row` of the cell.
inline uint64_t decode_entry(const uint8_t* vram, uint16_t entry, int row) {
  int flipped = (entry & 0x1000) ? 7 - row : row;
  return decode_group(vram, entry & 0x7FF, flipped, (entry & 0x0800) != 0, layer_bits(entry));
}

// Eight layer bytes of `tile` into out[0..7].
inline void decode_row(const uint8_t* vram, unsigned tile, int row, bool h_flip, uint8_t bits, uint8_t* out) {
  store_group(out, decode_group(vram, tile, row, h_flip, bits), 8);
}

// `count` pixels of one row of name-table cells: cell `cell` (taken modulo
// `cell_mask` + 1) starts the span at its pixel `offset`, the following cells
// follow it. The entries are read from `row_address` + 2 × cell.
inline void draw_cells(const uint8_t* vram, unsigned row_address, unsigned cell_mask, unsigned cell,
                       int offset, int tile_row, uint8_t* out, int count) {
  auto entry_group = [&](unsigned c) {
    return decode_entry(vram, read_word(vram, row_address + (c & cell_mask) * 2), tile_row);
  };
  uint64_t current = entry_group(cell);
  if (offset == 0) {
    for (;;) {
      int n = count < 8 ? count : 8;
      store_group(out, current, n);
      count -= n;
      if (count <= 0) return;
      out += n;
      current = entry_group(++cell);
    }
  }
  // Each output group joins the rest of one cell with the start of the next.
  int low_bits = 8 * offset;
  for (;;) {
    uint64_t group = current >> low_bits;
    int n = count < 8 ? count : 8;
    if (n > 8 - offset) {
      current = entry_group(++cell);
      group |= current << (64 - low_bits);
    }
    store_group(out, group, n);
    count -= n;
    if (count <= 0) return;
    out += n;
  }
}

// Decoded tile rows, kept beside the VRAM words they came from. Every lookup
// compares the row's four bytes with the ones it was decoded from, so the
// cache is right whatever changed VRAM (ports, DMA, a loaded state, direct
// writes) and needs no invalidation; it starts out matching an all-zero VRAM.
class PatternCache {
 public:
  // The colour indices of the tile row at `at` (a multiple of 4), byte k
  // being pixel k, or pixel 7 - k when `h_flip`.
  uint64_t row(const uint8_t* vram, unsigned at, bool h_flip) {
    uint64_t x = lookup(vram, at >> 2);
    return h_flip ? reverse_bytes(x) : x;
  }

  // Row `tile_row` of the cell a name-table entry names, with its palette and priority.
  uint64_t entry(const uint8_t* vram, unsigned entry, unsigned tile_row) {
    // Rows are numbered tile * 8 + row; a vertical flip counts rows from the bottom.
    unsigned i = (entry & 0x7FFu) << 3 | (tile_row ^ ((entry >> 12 & 1) * 7));
    uint64_t x = lookup(vram, i);
    if (entry & 0x0800) x = reverse_bytes(x);
    return x | kEntryLanes[entry >> 13 & 7];
  }

 private:
  uint64_t lookup(const uint8_t* vram, unsigned i) {
    uint32_t raw;
    std::memcpy(&raw, vram + i * 4, 4);
    if (raw != raw_[i]) [[unlikely]] {
      raw_[i] = raw;
      decoded_[i] = decode_group(vram, i >> 3, int(i & 7), false, 0);
    }
    return decoded_[i];
  }

  // Layer bits of every pixel by entry bits 13-15 (palette, priority).
  static constexpr uint64_t kEntryLanes[8] = {
      uint64_t(layer_bits(0x0000)) * kEveryByte, uint64_t(layer_bits(0x2000)) * kEveryByte,
      uint64_t(layer_bits(0x4000)) * kEveryByte, uint64_t(layer_bits(0x6000)) * kEveryByte,
      uint64_t(layer_bits(0x8000)) * kEveryByte, uint64_t(layer_bits(0xA000)) * kEveryByte,
      uint64_t(layer_bits(0xC000)) * kEveryByte, uint64_t(layer_bits(0xE000)) * kEveryByte};

  uint32_t raw_[0x4000] = {};
  uint64_t decoded_[0x4000] = {};
};

// `count` pixels of one row of name-table cells, as draw_cells draws them,
// through a pattern cache.
inline void draw_cached_cells(const uint8_t* vram, PatternCache& cache, unsigned row_address, unsigned cell_mask,
                              unsigned cell, int offset, int tile_row, uint8_t* out, int count) {
  // Name-table rows start at even addresses, so an entry never straddles the end of VRAM.
  // Runs of equal entries (an empty plane, a filled area) are common, and
  // VRAM does not change while a row is drawn, so an entry equal to the one
  // before it reuses that entry's group.
  unsigned last_entry = 0x10000;  // no entry yet
  uint64_t last_group = 0;
  auto group = [&](unsigned c) {
    uint16_t entry;
    std::memcpy(&entry, vram + ((row_address + (c & cell_mask) * 2) & 0xFFFF), 2);
    if constexpr (std::endian::native == std::endian::little) entry = uint16_t(entry << 8 | entry >> 8);
    if (entry != last_entry) {
      last_entry = entry;
      last_group = cache.entry(vram, entry, unsigned(tile_row));
    }
    return last_group;
  };
  if (offset == 0) {
    for (; count >= 8; count -= 8, out += 8) store_group(out, group(cell++), 8);
    if (count > 0) store_group(out, group(cell), count);
    return;
  }
  // Each output group joins the rest of one cell with the start of the next.
  int low_bits = 8 * offset;
  uint64_t current = group(cell);
  for (; count >= 8; count -= 8, out += 8) {
    uint64_t next = group(++cell);
    store_group(out, current >> low_bits | next << (64 - low_bits), 8);
    current = next;
  }
  if (count > 0) {
    uint64_t last = current >> low_bits;
    if (count > 8 - offset) last |= group(++cell) << (64 - low_bits);
    store_group(out, last, count);
  }
}

}  // namespace vdp_tiles
