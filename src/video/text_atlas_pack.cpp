#include "video/text_atlas_pack.h"

#include <algorithm>
#include <numeric>

namespace {

int padded(int side) { return side + kAtlasCellPadding; }

int round_up_to_4(int value) { return std::max(4, (value + 3) / 4 * 4); }

// Places the bitmaps in `order` into rows of `width` pixels; returns the
// packed height. With `skip_overflow` a bitmap below `max_height` is left
// without a cell instead of growing the atlas past it.
int place_rows(const std::vector<BitmapSize>& sizes, const std::vector<size_t>& order, int width,
               int max_height, bool skip_overflow, std::vector<AtlasCell>& cells) {
  cells.assign(sizes.size(), AtlasCell{});
  int x = 0;
  int y = 0;
  int row_height = 0;
  for (size_t index : order) {
    const BitmapSize& size = sizes[index];
    if (padded(size.width) > width) continue;  // never fits a row of this atlas
    if (x + padded(size.width) > width) {
      y += row_height;
      x = 0;
      row_height = 0;
    }
    const int new_row_height = std::max(row_height, padded(size.height));
    if (skip_overflow && y + new_row_height > max_height) continue;
    cells[index] = AtlasCell{x, y};
    x += padded(size.width);
    row_height = new_row_height;
  }
  return y + row_height;
}

}  // namespace

AtlasPacking pack_glyph_atlas(const std::vector<BitmapSize>& sizes, int max_side) {
  AtlasPacking packing;
  max_side = std::max(max_side, kAtlasStartWidth);
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });
  double area = 0;
  for (const BitmapSize& size : sizes) area += double(padded(size.width)) * double(padded(size.height));
  int width = kAtlasStartWidth;
  if (1.25 * area > 65536.0) {
    width = 512;
    while (width < max_side && double(width) * double(width) < 1.25 * area) width *= 2;
  }
  while (true) {
    // A bitmap wider than this atlas needs a wider one, as does a tall result.
    bool too_wide = false;
    for (const BitmapSize& size : sizes) too_wide = too_wide || padded(size.width) > width;
    const int height = round_up_to_4(place_rows(sizes, order, width, max_side, false, packing.cells));
    if (!too_wide && height <= max_side) {
      packing.width = width;
      packing.height = height;
      return packing;
    }
    if (width >= max_side) break;
    width = std::min(width * 2, max_side);
  }
  // The widest atlas is still too small: keep what fits.
  packing.width = max_side;
  packing.height = round_up_to_4(place_rows(sizes, order, max_side, max_side, true, packing.cells));
  return packing;
}
