#pragma once
// Where each glyph bitmap goes in the atlas: rows of bitmaps sorted tallest
// first, each bitmap taking its size plus 3 pixels, in an atlas as narrow as
// the total area allows. Pure arithmetic, shared by the build and its tests.

#include <vector>

struct AtlasCell {
  int x = -1;  // top-left of the padded cell; -1 when the glyph did not fit
  int y = -1;
};

struct AtlasPacking {
  int width = 0;
  int height = 0;                // a multiple of 4, at least 4
  std::vector<AtlasCell> cells;  // one per bitmap, in the order given
};

constexpr int kAtlasCellPadding = 3;
constexpr int kAtlasStartWidth = 256;

// `sizes` are the bitmaps' widths and heights. `max_side` is the largest
// texture side the device takes. Bitmaps wider or taller than the largest
// atlas, or those left over when even the widest atlas is full, get no cell.
struct BitmapSize {
  int width = 0;
  int height = 0;
};
AtlasPacking pack_glyph_atlas(const std::vector<BitmapSize>& sizes, int max_side);
