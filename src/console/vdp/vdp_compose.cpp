// Combining the three layer rows into pixel codes: priorities, shadow and
// highlight, the blanked left column and the widescreen margins.
#include <algorithm>

#include "console/vdp/vdp.h"

namespace {

constexpr uint16_t kShadow = 1 << 9;
constexpr uint16_t kHighlight = 2 << 9;
constexpr uint16_t kSpriteBit = 1 << 11;

inline bool opaque(uint8_t p) { return (p & 0x0F) != 0; }
inline bool high(uint8_t p) { return (p & 0x80) && opaque(p); }

}  // namespace

void Vdp::compose_row(uint16_t* out, int row_width) {
  uint16_t background = background_code();
  uint16_t marker = sprite_marker ? kSpriteBit : 0;
  auto colour = [this](uint8_t p) { return uint16_t(cram[p & 0x3F] & 0x1FF); };

  if (!(regs[12] & 0x08)) {
    for (int i = 0; i < row_width; ++i) {
      uint8_t a = row_a_[i], b = row_b_[i], s = row_s_[i];
      uint16_t code;
      if (high(s))
        code = colour(s) | marker;
      else if (high(a))
        code = colour(a);
      else if (high(b))
        code = colour(b);
      else if (opaque(s))
        code = colour(s) | marker;
      else if (opaque(a))
        code = colour(a);
      else if (opaque(b))
        code = colour(b);
      else
        code = background;
      out[i] = code;
    }
    return;
  }

  for (int i = 0; i < row_width; ++i) {
    uint8_t a = row_a_[i], b = row_b_[i], s = row_s_[i];
    bool sprite = opaque(s);
    bool operator_pixel = sprite && (s & 0x30) == 0x30 && (s & 0x0F) >= 14;
    bool plain_sprite = sprite && !operator_pixel;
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
