#include "video/text_glyph_set.h"

namespace {

std::vector<char32_t> build_glyph_set() {
  std::vector<char32_t> set;
  for (char32_t c = 0x20; c <= 0x7E; ++c) set.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) {
    if (c != 0xAD) set.push_back(c);
  }
  // ← ↑ → ↓ ▶ ◀ ✓ • ♪ … – — ‘ ’ “ ” € ★
  for (char32_t c : {0x2190, 0x2191, 0x2192, 0x2193, 0x25B6, 0x25C0, 0x2713, 0x2022, 0x266A, 0x2026, 0x2013,
                     0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x20AC, 0x2605}) {
    set.push_back(c);
  }
  return set;
}

}  // namespace

const std::vector<char32_t>& atlas_glyph_set() {
  static const std::vector<char32_t> set = build_glyph_set();
  return set;
}

char32_t display_font_capital(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x17F) return U'S';
  // Latin Extended-A pairs capital and small letter side by side; the runs
  // differ in whether the capital sits on the even or the odd code point.
  const bool even_capitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if (even_capitals && (c & 1) != 0) return c - 1;
  if (odd_capitals && (c & 1) == 0) return c - 1;
  // Latin Extended-B is irregular; its few pairs are left as they are.
  return c;
}
