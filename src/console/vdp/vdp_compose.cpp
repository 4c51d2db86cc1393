// Combining the three layer rows into pixel codes: priorities, shadow and
// highlight, the blanked left column and the widescreen margins.
#include <algorithm>
#include <bit>
#include <cstring>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

namespace {

constexpr uint16_t kShadow = 1 << 9;
constexpr uint16_t kHighlight = 2 << 9;
constexpr uint16_t kSpriteBit = 1 << 11;

inline bool opaque(uint8_t p) { return (p & 0x0F) != 0; }

// Eight layer bytes at once; lane k (bits 8k..8k+7) is pixel k.
constexpr uint64_t kLaneBit = 0x0101010101010101ull;
constexpr uint64_t kColourBits = 0x0F0F0F0F0F0F0F0Full;
constexpr uint64_t kPaletteColourBits = 0x3F3F3F3F3F3F3F3Full;

inline uint64_t load_lanes(const uint8_t* p) {
  uint64_t lanes;
  std::memcpy(&lanes, p, 8);
  if constexpr (std::endian::native == std::endian::big) lanes = vdp_tiles::reverse_bytes(lanes);
  return lanes;
}
// 1 in every lane whose colour is not 0 (the sum carries into bit 4 only then).
inline uint64_t opaque_lanes(uint64_t x) { return (((x & kColourBits) + kColourBits) >> 4) & kLaneBit; }
inline uint64_t high_lanes(uint64_t x, uint64_t opaque) { return (x >> 7) & opaque; }

// Winners of eight pixels, as lanes: `colours` holds the winning layer byte's
// palette and colour (colour 0 where nothing is opaque: the background) with
// highlight in bit 6 and shadow in bit 7; `marked` has 1 in the lanes where a
// sprite pixel that the mark hook marked wins (only those are spared by
// dimming). `marks` has 1 in the lanes of marked sprite pixels.
struct Winners {
  uint64_t colours;
  uint64_t marked;
};

// Normal mode: the first of high S, high A, high B, S, A, B wins.
inline Winners normal_winners(uint64_t a, uint64_t b, uint64_t s, uint64_t marks) {
  // With no sprite pixel and one plane wholly empty the other plane wins
  // wherever it is opaque. Elsewhere its palette bits may stay in the lane,
  // but with colour 0 every palette's code is the background code.
  if (s == 0 && (a == 0 || b == 0)) return {(a | b) & kPaletteColourBits, 0};
  uint64_t opaque_a = opaque_lanes(a);
  uint64_t high_a = high_lanes(a, opaque_a);
  uint64_t high_b = high_lanes(b, opaque_lanes(b));
  // A wins over B when it is opaque and either high or B is not.
  uint64_t a_wins = opaque_a & (high_a | (~high_b & kLaneBit));
  uint64_t a_mask = a_wins * 0xFF;
  uint64_t planes = (a & a_mask) | (b & ~a_mask);
  if (s == 0) return {planes & kPaletteColourBits, 0};
  uint64_t high_planes = (high_a & a_wins) | (high_b & ~a_wins);
  uint64_t opaque_s = opaque_lanes(s);
  uint64_t s_wins = opaque_s & (high_lanes(s, opaque_s) | (~high_planes & kLaneBit));
  uint64_t s_mask = s_wins * 0xFF;
  return {((s & s_mask) | (planes & ~s_mask)) & kPaletteColourBits, s_wins & marks & kLaneBit};
}

// Shadow/highlight mode. Planes are dimmed unless one of them has its priority
// bit set, even on a transparent pixel. A normal sprite pixel wins when it is
// high or no plane pixel is, and is dimmed with the planes unless it is high
// or of colour 14. Palette 3 colours 14 and 15 are operators, never drawn:
// where they apply (the sprite is high or no plane pixel is) 15 shadows the
// pixel below and 14 highlights it, or cancels its dimming.
inline Winners shadow_highlight_winners(uint64_t a, uint64_t b, uint64_t s, uint64_t marks) {
  // No sprite pixel and one plane wholly empty: the other plane's pixels (or
  // the background, whatever palette bits a colour-0 lane keeps), shadowed
  // unless that plane's priority bit is set.
  if (s == 0 && (a == 0 || b == 0)) {
    uint64_t plane = a | b;
    return {(plane & kPaletteColourBits) | (~(plane >> 7) & kLaneBit) << 7, 0};
  }
  uint64_t opaque_a = opaque_lanes(a);
  uint64_t prio_a = (a >> 7) & kLaneBit;
  uint64_t high_a = prio_a & opaque_a;
  uint64_t opaque_b = opaque_lanes(b);
  uint64_t prio_b = (b >> 7) & kLaneBit;
  uint64_t high_b = prio_b & opaque_b;
  uint64_t a_wins = opaque_a & (high_a | (~high_b & kLaneBit));
  uint64_t a_mask = a_wins * 0xFF;
  uint64_t planes = (a & a_mask) | (b & ~a_mask);
  uint64_t shadowed = ~(prio_a | prio_b) & kLaneBit;
  // Most pixels have no sprite pixel at all.
  if (s == 0) return {(planes & kPaletteColourBits) | shadowed << 7, 0};
  uint64_t low_planes = ~(high_a | high_b) & kLaneBit;

  uint64_t prio_s = (s >> 7) & kLaneBit;
  // Colour bits 1-3 and palette bits 4-5 all set: palette 3, colour 14 or 15.
  uint64_t operators = (s >> 1) & (s >> 2) & (s >> 3) & (s >> 4) & (s >> 5) & kLaneBit;
  uint64_t plain = opaque_lanes(s) & ~operators;
  uint64_t colour14 = (s >> 1) & (s >> 2) & (s >> 3) & ~s & kLaneBit;
  uint64_t s_wins = plain & (prio_s | low_planes);
  uint64_t sprite_shadow = s_wins & ~prio_s & shadowed & ~colour14;
  uint64_t applies = operators & (prio_s | low_planes);
  uint64_t plane_shadow = (applies & s) | (~applies & shadowed);
  uint64_t plane_highlight = applies & ~s & ~shadowed;
  uint64_t shadow = (sprite_shadow | (plane_shadow & ~s_wins)) & kLaneBit;
  uint64_t highlight = plane_highlight & ~s_wins & kLaneBit;

  uint64_t s_mask = s_wins * 0xFF;
  uint64_t chosen = ((s & s_mask) | (planes & ~s_mask)) & kPaletteColourBits;
  return {chosen | highlight << 6 | shadow << 7, s_wins & marks & kLaneBit};
}

// Index bits of the code table beyond palette and colour.
constexpr unsigned kTableHighlight = 0x40;
constexpr unsigned kTableShadow = 0x80;
constexpr unsigned kTableMarked = 0x100;

}  // namespace

const uint16_t* Vdp::code_table(unsigned groups) {
  uint16_t background = background_code();
  if (background != table_background_ || std::memcmp(cram, table_cram_, sizeof cram) != 0) {
    std::memcpy(table_cram_, cram, sizeof cram);
    table_background_ = background;
    table_groups_ = 0;
    ++table_generation_;
    table_steady_lines_ = 0;
  } else if (table_steady_lines_ < UINT32_MAX) {
    ++table_steady_lines_;
  }
  unsigned missing = groups & ~unsigned(table_groups_);
  for (unsigned group = 0; missing; ++group, missing >>= 1) {
    if (!(missing & 1)) continue;
    unsigned extra = group << 6;
    uint16_t bits = uint16_t(((extra & kTableHighlight) ? kHighlight : 0) | ((extra & kTableShadow) ? kShadow : 0) |
                             ((extra & kTableMarked) ? kSpriteBit : 0));
    for (unsigned i = 0; i < 64; ++i)
      code_table_[extra | i] = uint16_t(((i & 0x0F) ? uint16_t(cram[i] & 0x1FF) : background) | bits);
  }
  table_groups_ = uint8_t(table_groups_ | groups);
  return code_table_;
}

const vdp_pairs::PairCodes* Vdp::pair_codes(unsigned group) {
  // Building a pair table costs about as much as combining twenty lines
  // saves, so one is built only once the palette has held still for a while.
  constexpr uint32_t kSteadyLines = 32;
  int slot = group == 0 ? 0 : 1;
  if (pair_generation_[slot] == table_generation_) return &pair_codes_[slot];
  if (table_steady_lines_ < kSteadyLines) return nullptr;
  pair_codes_[slot].build(code_table_ + (group << 6));
  pair_generation_[slot] = table_generation_;
  return &pair_codes_[slot];
}

template <bool kShadowHighlight, bool kMarks>
void Vdp::compose_lanes(uint16_t* out, int row_width) {
  // Groups of the code table: plain, then highlight, shadow and marked variants.
  constexpr unsigned kGroups = (kShadowHighlight ? 0x07u : 0x01u) | (kMarks ? (kShadowHighlight ? 0x50u : 0x10u) : 0u);
  const uint16_t* codes = code_table(kGroups);
  auto write = [&](uint16_t* to, Winners w, int count) {
    for (int k = 0; k < count; ++k) {
      unsigned index = unsigned(w.colours >> (8 * k)) & 0xFF;
      if constexpr (kMarks) index |= unsigned(w.marked >> (8 * k) & 1) << 8;
      to[k] = codes[index];
    }
  };
  auto winners = [](uint64_t a, uint64_t b, uint64_t s, uint64_t m) {
    if constexpr (kShadowHighlight)
      return shadow_highlight_winners(a, b, s, m);
    else
      return normal_winners(a, b, s, m);
  };
  // Groups whose eight pixels are all plain (or, with shadow/highlight, all
  // shadowed) take their codes two at a time.
  const vdp_pairs::PairCodes* plain_pairs = kMarks ? nullptr : pair_codes(0);
  const vdp_pairs::PairCodes* shadow_pairs = kMarks || !kShadowHighlight ? nullptr : pair_codes(2);
  constexpr uint64_t kShadowLanes = kLaneBit << 7;
  uint16_t background[8];
  std::fill(background, background + 8, codes[0]);
  int i = 0;
  for (; i + 8 <= row_width; i += 8) {
    uint64_t marks = kMarks ? load_lanes(row_mark_ + i) : 0;
    Winners w = winners(load_lanes(row_a_ + i), load_lanes(row_b_ + i), load_lanes(row_s_ + i), marks);
    if constexpr (!kMarks) {
      if (!kShadowHighlight && plain_pairs) {
        // Lines with little drawn on them are mostly background.
        if ((w.colours & kColourBits) == 0)
          std::memcpy(out + i, background, sizeof background);
        else
          plain_pairs->store(out + i, w.colours);
        continue;
      }
      if (kShadowHighlight) {
        uint64_t dimming = w.colours & ~kPaletteColourBits;
        if (dimming == 0 && plain_pairs) {
          plain_pairs->store(out + i, w.colours);
          continue;
        }
        if (dimming == kShadowLanes && shadow_pairs) {
          shadow_pairs->store(out + i, w.colours & kPaletteColourBits);
          continue;
        }
      }
    }
    write(out + i, w, 8);
  }
  if (i < row_width) {
    int rest = row_width - i;
    uint8_t a[8] = {}, b[8] = {}, s[8] = {}, m[8] = {};
    std::memcpy(a, row_a_ + i, size_t(rest));
    std::memcpy(b, row_b_ + i, size_t(rest));
    std::memcpy(s, row_s_ + i, size_t(rest));
    std::memcpy(m, row_mark_ + i, size_t(rest));
    write(out + i, winners(load_lanes(a), load_lanes(b), load_lanes(s), load_lanes(m)), rest);
  }
}

void Vdp::compose_row(uint16_t* out, int row_width) {
  bool shadow_highlight = (regs[12] & 0x08) != 0;
  if (shadow_highlight) {
    if (sprite_marker)
      compose_lanes<true, true>(out, row_width);
    else
      compose_lanes<true, false>(out, row_width);
  } else if (sprite_marker) {
    compose_lanes<false, true>(out, row_width);
  } else {
    compose_lanes<false, false>(out, row_width);
  }
}

void Vdp::finish_row(uint16_t* out, int wide_px, int row_width) {
  if ((regs[0] & 0x20) && wide_px == 0) std::fill(out, out + std::min(8, row_width), background_code());
  if (left_margin <= 0 && right_margin <= 0) return;
  int left = std::clamp(left_margin, 0, row_width);
  int right_start = std::max(left, row_width - std::clamp(right_margin, 0, row_width));
  uint16_t marker = sprite_marker ? kSpriteBit : 0;
  auto blank = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      uint8_t s = row_s_[i];
      out[i] = (row_mark_[i] && opaque(s)) ? uint16_t((cram[s & 0x3F] & 0x1FF) | marker) : 0;
    }
  };
  blank(0, left);
  blank(right_start, row_width);
}
