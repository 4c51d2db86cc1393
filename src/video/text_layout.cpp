/*
 * Turns strings into glyph quads using the per-style tables that the atlas build fills. Style
 * sizes derive from text_layout_side and a per-style divisor. StyleGlyphs maps code points below
 * 256 through a flat array and higher ones through a sorted vector, falling back to the "?" glyph.
 * layout_text and measure_text split the text at newlines, decode each line as UTF-8, skip control
 * characters and sum the advances; layout_text also places each glyph that has a bitmap relative
 * to the pen and the baseline.
 */
#include "video/text_layout.h"

#include <algorithm>
#include <cmath>

#include "video/text_utf8.h"

namespace {

constexpr int kStyleWeights[kTextStyleCount] = {400, 400, 700, 700};
constexpr int kStyleDivisors[kTextStyleCount] = {40, 28, 16, 9};

// At scale 1 text sits on whole pixels so that the atlas texels map one to
// one onto the output; scaled text keeps its fractional positions.
bool pixel_aligned(float scale) { return std::fabs(scale - 1.0f) < 0.001f; }

// Rounds halves upward, so -0.5 snaps to 0 and 2.5 snaps to 3.
float snap(float value) { return std::floor(value + 0.5f); }

float line_advance(const StyleGlyphs& style, std::string_view line) {
  float sum = 0;
  for (size_t pos = 0; pos < line.size();) {
    const char32_t c = next_code_point(line, pos);
    // Control characters, including the carriage return of a CRLF line end, take no width;
    // next_code_point has already moved pos past them.
    if (c < 32) continue;
    const int index = style.find(c);
    // Characters missing from the atlas take the "?" glyph's advance; when there is no "?" glyph
    // they add nothing.
    if (index >= 0) sum += style.glyphs[size_t(index)].advance;
  }
  return sum;
}

// Calls `visit(line, number)` for each part of `text` between "\n"s.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  int number = 0;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // A trailing newline yields a final empty line, which still takes a line number.
    visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), number++);
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

int text_style_weight(int style) {
  return style >= 0 && style < kTextStyleCount ? kStyleWeights[style] : 400;
}

// The 3/4 factor limits wide outputs: 1920x1080 gives min(1440, 1080) = 1080, while 800x1000 gives
// 600.
int text_layout_side(int width, int height) { return std::min(width * 3 / 4, height); }

int text_pixel_size(int style, int width, int height) {
  if (style < 0 || style >= kTextStyleCount) return 0;
  const double side = text_layout_side(width, height);
  // Example: a 640x480 output has a side of 480, so styles 0 to 3 get 12, 17, 30 and 53 pixels.
  return std::max(8, int(std::lround(side / kStyleDivisors[style])));
}

int StyleGlyphs::find(char32_t code_point) const {
  int index = -1;
  if (code_point < 256) {
    // An unassigned low entry holds -1 and falls through to the fallback below.
    index = low[code_point];
  } else {
    auto it =
        std::lower_bound(high.begin(), high.end(), code_point,
                         [](const std::pair<char32_t, int>& entry, char32_t c) { return entry.first < c; });
    // lower_bound relies on high being sorted, which assign maintains by inserting at the position
    // it finds.
    if (it != high.end() && it->first == code_point) index = it->second;
  }
  return index >= 0 ? index : fallback;
}

void StyleGlyphs::assign(char32_t code_point, int glyph) {
  if (code_point < 256) {
    low[code_point] = glyph;
    return;
  }
  auto it =
      std::lower_bound(high.begin(), high.end(), code_point,
                       [](const std::pair<char32_t, int>& entry, char32_t c) { return entry.first < c; });
  if (it != high.end() && it->first == code_point) {
    it->second = glyph;
  } else {
    high.insert(it, {code_point, glyph});
  }
}

void layout_text(const StyleGlyphs& style, float x, float y, std::string_view utf8, int align, float scale,
                 std::vector<PlacedGlyph>& out) {
  // Written as !(scale > 0) so that a NaN scale is rejected as well.
  if (!(scale > 0)) return;
  const bool aligned = pixel_aligned(scale);
  for_each_line(utf8, [&](std::string_view line, int number) {
    const float width = line_advance(style, line) * scale;
    float pen = x;
    // Alignment uses the unrounded line width, which is the same advance sum that measure_text
    // reports.
    if (align == kAlignCentre) pen -= width / 2;
    if (align == kAlignRight) pen -= width;
    // y is the top of the first line. Each later line sits one scaled line height lower, and its
    // baseline lies one scaled ascent below its top.
    float baseline = y + float(number) * float(style.line_height) * scale + float(style.ascent) * scale;
    if (aligned) baseline = snap(baseline);
    for (size_t pos = 0; pos < line.size();) {
      const char32_t c = next_code_point(line, pos);
      if (c < 32) continue;
      const int index = style.find(c);
      if (index < 0) continue;
      const GlyphRecord& glyph = style.glyphs[size_t(index)];
      if (glyph.width > 0 && glyph.height > 0) {
        // Only the placement is snapped, never the pen itself, so rounding does not build up along
        // a line.
        const float left = (aligned ? snap(pen) : pen) + float(glyph.left) * scale;
        const float top = baseline - float(glyph.top) * scale;
        out.push_back(
            {left, top, left + float(glyph.width) * scale, top + float(glyph.height) * scale, &glyph});
      }
      // Glyphs without a bitmap still move the pen by their advance.
      pen += glyph.advance * scale;
    }
  });
}

float measure_text(const StyleGlyphs& style, std::string_view utf8, float scale) {
  float widest = 0;
  for_each_line(utf8,
                [&](std::string_view line, int) { widest = std::max(widest, line_advance(style, line)); });
  return widest * scale;
}
