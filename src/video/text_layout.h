#pragma once
// Text styles, the per-style glyph records the atlas build produces, and how
// a text turns into glyph quads. Pure arithmetic, so every rule about sizes,
// lines, alignment and rounding can be checked without fonts or GL.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kTextStyleCount = 4;

// Alignment of `text` around its x coordinate.
enum TextAlign : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// Weight of a style's faces (400 regular, 700 bold).
int text_style_weight(int style);

// Pixel size of a style for an output of `width` x `height`: the text grows
// with min(width * 3 / 4, height) and never drops below 8 pixels. 0 for a
// style outside 0..3.
int text_pixel_size(int style, int width, int height);

// min(width * 3 / 4, height): the one number the text layout depends on.
int text_layout_side(int width, int height);

struct GlyphRecord {
  float advance = 0;  // pixels
  int left = 0;       // bitmap offset from the pen
  int top = 0;        // bitmap top above the baseline
  int width = 0;      // 0 for a glyph without bitmap (a space)
  int height = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
};

struct StyleGlyphs {
  int pixel_size = 0;
  int ascent = 0;
  int line_height = 0;
  std::array<int, 256> low{};                  // code point -> glyph, -1 none
  std::vector<std::pair<char32_t, int>> high;  // code points above 255, sorted
  int fallback = -1;                           // the "?" glyph
  std::vector<GlyphRecord> glyphs;

  StyleGlyphs() { low.fill(-1); }
  // The glyph of `code_point`, else the "?" glyph, else -1.
  int find(char32_t code_point) const;
  // Records `glyph` as the one for `code_point` (kept sorted above 255).
  void assign(char32_t code_point, int glyph);
};

// One glyph of a laid-out text: where its bitmap goes in output pixels.
struct PlacedGlyph {
  float x0, y0, x1, y1;
  const GlyphRecord* glyph;
};

// Lays out `utf8` with its first line's top at `y`: one entry per glyph with
// a bitmap. Nothing for a scale of 0 or less.
void layout_text(const StyleGlyphs& style, float x, float y, std::string_view utf8, int align, float scale,
                 std::vector<PlacedGlyph>& out);

// The widest line's advance sum times `scale`.
float measure_text(const StyleGlyphs& style, std::string_view utf8, float scale);
