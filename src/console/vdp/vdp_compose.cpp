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
inline bool high(uint8_t p) { return (p & 0x80) && opaque(p); }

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

// Normal mode for eight pixels: each lane of the result holds the winning
// layer byte's palette and colour (colour 0 where nothing is opaque) with bit 6
// set where a marked sprite wins (`marks`: 1 in the lanes of marked sprite
// pixels). The first of high S, high A, high B, S, A, B wins.
inline uint64_t normal_winners(uint64_t a, uint64_t b, uint64_t s, uint64_t marks) {
  uint64_t opaque_a = opaque_lanes(a);
  uint64_t high_a = high_lanes(a, opaque_a);
  uint64_t high_b = high_lanes(b, opaque_lanes(b));
  // A wins over B when it is opaque and either high or B is not.
  uint64_t a_wins = opaque_a & (high_a | (~high_b & kLaneBit));
  uint64_t a_mask = a_wins * 0xFF;
  uint64_t planes = (a & a_mask) | (b & ~a_mask);
  if (s == 0) return planes & kPaletteColourBits;
  uint64_t high_planes = (high_a & a_wins) | (high_b & ~a_wins);
  uint64_t opaque_s = opaque_lanes(s);
  uint64_t s_wins = opaque_s & (high_lanes(s, opaque_s) | (~high_planes & kLaneBit));
  uint64_t s_mask = s_wins * 0xFF;
  return (((s & s_mask) | (planes & ~s_mask)) & kPaletteColourBits) | (s_wins & marks & kLaneBit) << 6;
}

}  // namespace

void Vdp::compose_row_normal(uint16_t* out, int row_width) {
  // Codes by winner: palette and colour, plus 64 for sprite pixels that the
  // mark hook marked (only those are spared by dimming); colour 0 shows the
  // background.
  uint16_t codes[128];
  uint16_t background = background_code();
  for (int i = 0; i < 64; ++i) codes[i] = (i & 0x0F) ? uint16_t(cram[i] & 0x1FF) : background;
  unsigned winner_mask = 0x3F;
  if (sprite_marker) {
    winner_mask = 0x7F;
    for (int i = 0; i < 64; ++i) codes[64 + i] = (i & 0x0F) ? uint16_t(codes[i] | kSpriteBit) : background;
  }
  auto write = [&](uint16_t* to, uint64_t winners, int count) {
    for (int k = 0; k < count; ++k) to[k] = codes[(winners >> (8 * k)) & winner_mask];
  };
  int i = 0;
  for (; i + 8 <= row_width; i += 8)
    write(out + i,
          normal_winners(load_lanes(row_a_ + i), load_lanes(row_b_ + i), load_lanes(row_s_ + i),
                         load_lanes(row_mark_ + i)),
          8);
  if (i < row_width) {
    int rest = row_width - i;
    uint8_t a[8] = {}, b[8] = {}, s[8] = {}, m[8] = {};
    std::memcpy(a, row_a_ + i, size_t(rest));
    std::memcpy(b, row_b_ + i, size_t(rest));
    std::memcpy(s, row_s_ + i, size_t(rest));
    std::memcpy(m, row_mark_ + i, size_t(rest));
    write(out + i, normal_winners(load_lanes(a), load_lanes(b), load_lanes(s), load_lanes(m)), rest);
  }
}

void Vdp::compose_row(uint16_t* out, int row_width) {
  if (!(regs[12] & 0x08)) {
    compose_row_normal(out, row_width);
    return;
  }
  uint16_t background = background_code();
  auto colour = [this](uint8_t p) { return uint16_t(cram[p & 0x3F] & 0x1FF); };

  for (int i = 0; i < row_width; ++i) {
    uint8_t a = row_a_[i], b = row_b_[i], s = row_s_[i];
    bool sprite = opaque(s);
    bool operator_pixel = sprite && (s & 0x30) == 0x30 && (s & 0x0F) >= 14;
    bool plain_sprite = sprite && !operator_pixel;
    uint16_t marker = (sprite_marker && row_mark_[i]) ? kSpriteBit : 0;
    if (plain_sprite && (s & 0x80)) {
      out[i] = colour(s) | marker;
      continue;
    }
    // Planes are dimmed unless one of them has its priority bit set, even on a
    // transparent pixel.
    bool shadowed = !((a | b) & 0x80);
    if (plain_sprite && !high(a) && !high(b)) {
      out[i] = colour(s) | marker | ((shadowed && (s & 0x0F) != 14) ? kShadow : 0);
      continue;
    }
    uint8_t chosen;
    bool has_plane = true;
    if (high(a))
      chosen = a;
    else if (high(b))
      chosen = b;
    else if (opaque(a))
      chosen = a;
    else if (opaque(b))
      chosen = b;
    else
      has_plane = false, chosen = 0;
    uint16_t intensity = shadowed ? kShadow : 0;
    if (operator_pixel && ((s & 0x80) || !(chosen & 0x80))) {
      if ((s & 0x0F) == 15)
        intensity = kShadow;
      else
        intensity = shadowed ? 0 : kHighlight;
    }
    out[i] = uint16_t((has_plane ? colour(chosen) : background) | intensity);
  }
}

void Vdp::finish_row(uint16_t* out, int wide_px, int row_width) {
  if ((regs[0] & 0x20) && wide_px == 0) std::fill(out, out + std::min(8, row_width), background_code());
  if (left_margin <= 0 && right_margin <= 0) return;
  int left = std::clamp(left_margin, 0, row_width);
  int right_start = row_width - std::clamp(right_margin, 0, row_width);
  uint16_t marker = sprite_marker ? kSpriteBit : 0;
  for (int i = 0; i < row_width; ++i) {
    if (i >= left && i < right_start) continue;
    uint8_t s = row_s_[i];
    out[i] = (row_mark_[i] && opaque(s)) ? uint16_t((cram[s & 0x3F] & 0x1FF) | marker) : 0;
  }
}
