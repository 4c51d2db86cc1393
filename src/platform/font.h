#pragma once
// Font faces for the text atlas: fontconfig finds installed families by
// name, FreeType reads their metrics and renders single glyphs as 8-bit
// coverage. Nothing here knows about text styles or the atlas; the video
// library decides which faces to chain and at what sizes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One face inside a font file (collections hold several).
struct FontFile {
  std::string path;
  int index = 0;
};

// The file of an installed family whose name is exactly `family` (ignoring
// case), at the nearest style to `weight` (400 regular, 700 bold), upright.
// Nothing when no family of that name is installed: fontconfig's own
// substitutes are not taken, the caller has its own fallback.
std::optional<FontFile> find_font_family(const std::string& family, int weight);

// DejaVu Sans at `weight`: the family that closes every face chain. Looked up
// through fontconfig, else at the usual Debian path; nothing when neither has it.
std::optional<FontFile> fallback_font(int weight);

// Vertical design metrics scaled to a pixel size (not rounded).
struct FontMetrics {
  float ascent = 0;
  float descent = 0;  // positive: how far below the baseline
  float line_gap = 0;
};

// A rendered glyph. `left` is the distance from the pen to the bitmap's left
// column, `top` from the baseline up to its top row; `coverage` holds
// `width` x `height` bytes, top row first.
struct GlyphBitmap {
  float advance = 0;  // unhinted, in pixels
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> coverage;
};

class FontFace {
 public:
  // Nullptr when the file cannot be read as a scalable font.
  static std::unique_ptr<FontFace> open(const FontFile& file);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // 0 when the face has no glyph for `code_point`.
  uint32_t glyph_index(char32_t code_point) const;
  FontMetrics metrics(int pixel_size) const;
  // False when the glyph cannot be loaded or rendered at that size; a glyph
  // without outline (a space) succeeds with an empty bitmap.
  bool render(uint32_t glyph_index, int pixel_size, GlyphBitmap* out) const;
  const std::string& family() const { return family_; }

 private:
  struct Handle;
  explicit FontFace(std::unique_ptr<Handle> handle);
  bool set_size(int pixel_size) const;

  std::unique_ptr<Handle> handle_;
  std::string family_;
};

}  // namespace platform
