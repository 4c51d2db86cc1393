// Scrolling planes A and B: every horizontal and vertical scroll mode and
// every plane size, drawn a tile row (8 pixels) at a time.
#include <algorithm>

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
  int plane_index = plane_b ? 1 : 0;
  int vscroll_extra = rendering_inbetween ? inbetween_vscroll[plane_index] : 0;

  // Draws [x, x + n) into `out` with one vertical scroll value.
  auto draw = [&](int x, uint8_t* out, int n, int vscroll_entry) {
    int py = line + ((vsram[vscroll_entry] + vscroll_extra) & 0x3FF);
    int px = (x - hscroll) & width_mask;
    unsigned row_address = base + unsigned(((py >> 3) & (height - 1)) * width) * 2;
    vdp_tiles::draw_cached_cells(vram, patterns_, row_address, unsigned(width - 1), unsigned(px >> 3), px & 7,
                                   py & 7, out, n);
  };

  uint8_t* out = row + row_start;
  if (!(regs[11] & 0x04)) {
    draw(first_x, out, count, plane_index);
    return;
  }
  // Per 16-pixel column; everything left of the screen uses the first column
  // and everything right of the last column the last one.
  int last_column = h40() ? 19 : 15;
  int x = first_x;
  for (int k = 0; k < count;) {
    int column = x < 16 ? 0 : std::min(x >> 4, last_column);
    int span = count - k;
    if (column < last_column) span = std::min(span, (column + 1) * 16 - x);
    draw(x, out + k, span, 2 * column + plane_index);
    k += span;
    x += span;
  }
}
