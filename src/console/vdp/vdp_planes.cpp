// Scrolling planes A and B: every horizontal and vertical scroll mode and
// every plane size, drawn a tile row (8 pixels) at a time.
#include <algorithm>
#include <cstring>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

namespace {

int cells_for_code(int code) {
  static constexpr int kCells[4] = {32, 64, 32, 128};
  return kCells[code & 3];
}

}  // namespace

int Vdp::plane_hscroll(bool plane_b, int line) const {
  unsigned hscroll_table = unsigned(regs[13] << 10) & 0xFFFF;
  unsigned entry_offset = 0;
  switch (regs[11] & 3) {
    case 1:
      entry_offset = unsigned(line & 7) * 4;
      break;
    case 2:
      entry_offset = unsigned(line & ~7) * 4;
      break;
    case 3:
      entry_offset = unsigned(line) * 4;
      break;
    default:
      break;
  }
  return vdp_tiles::read_word(vram, hscroll_table + entry_offset + (plane_b ? 2 : 0)) & 0x3FF;
}

void Vdp::render_plane(bool plane_b, int line, int first_x, int row_start, int count, uint8_t* row) {
  if (count <= 0) return;
  unsigned base = plane_b ? unsigned(regs[4] << 13) & 0xFFFF : unsigned(regs[2] & 0x38) << 10;
  int width = cells_for_code(regs[16]);
  int height = cells_for_code(regs[16] >> 4);
  if (width == 64) height = std::min(height, 64);
  if (width == 128) height = std::min(height, 32);
  int width_mask = width * 8 - 1;
  int hscroll = plane_hscroll(plane_b, line);

  bool per_column = (regs[11] & 0x04) != 0;
  int last_column = h40() ? 19 : 15;
  int plane_index = plane_b ? 1 : 0;
  int vscroll_extra = rendering_inbetween ? inbetween_vscroll[plane_index] : 0;

  uint8_t* out = row + row_start;
  uint8_t tile[8];
  int cached_entry = -1;
  int cached_row = -1;
  int x = first_x;
  for (int k = 0; k < count;) {
    int span = count - k;
    int column = 0;
    if (per_column) {
      column = x < 0 ? 0 : std::min(x >> 4, last_column);
      // Columns change every 16 pixels only between the first and the last one.
      if (x >= 0 && (x >> 4) < last_column) span = std::min(span, 16 - (x & 15));
    }
    int vscroll = (vsram[2 * column + plane_index] + vscroll_extra) & 0x3FF;
    int py = line + vscroll;
    int px = (x - hscroll) & width_mask;
    span = std::min(span, 8 - (px & 7));

    unsigned cell = unsigned(((py >> 3) & (height - 1)) * width + (px >> 3));
    uint16_t entry = vdp_tiles::read_word(vram, base + cell * 2);
    int tile_row = py & 7;
    if (entry != cached_entry || tile_row != cached_row) {
      vdp_tiles::decode_entry(vram, entry, tile_row, tile);
      cached_entry = entry;
      cached_row = tile_row;
    }
    std::memcpy(out + k, tile + (px & 7), size_t(span));
    k += span;
    x += span;
  }
}
