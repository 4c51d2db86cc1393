// The window plane: which part of a line it covers, its fixed (unscrolled)
// cells, and the service that lets line fix hooks redraw it column by column.
#include <algorithm>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

void Vdp::render_window(int line, int first_x, int row_start, int count, uint8_t* row) {
  if (count <= 0) return;
  bool wide_cells = h40();
  unsigned base = unsigned(regs[3] & (wide_cells ? 0x3C : 0x3E)) << 10;
  int cells = wide_cells ? 64 : 32;
  unsigned row_address = base + unsigned((line >> 3) * cells) * 2;
  vdp_tiles::draw_cached_cells(vram, patterns_, row_address, unsigned(cells - 1), unsigned(first_x >> 3),
                               first_x & 7, line & 7, row + row_start, count);
}

void Vdp::window_span(int line, int wide_px, int row_width, int& first, int& end) const {
  int console = console_width();
  first = 0;
  end = 0;
  int v = (regs[18] & 0x1F) * 8;
  bool down = (regs[18] & 0x80) != 0;
  // A line inside the vertical window region gets the window across the whole row, sides included;
  // only other lines use the horizontal split.
  if ((down && line >= v) || (!down && line < v)) {
    end = row_width;
  } else {
    // regs[17] counts in 16-pixel steps: 0x85 gives h = 80, so the window runs from 80 + wide_px
    // to the row's end.
    int h = (regs[17] & 0x1F) * 16;
    bool right = (regs[17] & 0x80) != 0;
    if (right) {
      if (h < console) {
        first = h + wide_px;
        end = row_width;
      }
    } else if (h >= console) {
      end = row_width;
    } else if (h > 0) {
      end = h + wide_px;
    }
  }
}

void Vdp::render_plane_a_and_window(int line, int wide_px, int row_width) {
  int first = 0;
  int end = 0;
  window_span(line, wide_px, row_width, first, end);
  int shift = limited_view_shift();
  // With a view shift, plane A covers the whole row and the window is then drawn over it; an empty
  // span makes render_window return at once.
  if (shift != 0 || first >= end) {
    render_plane(false, line, shift - wide_px, 0, row_width, row_a_);
  } else {
    render_plane(false, line, -wide_px, 0, first, row_a_);
    render_plane(false, line, end - wide_px, end, row_width - end, row_a_);
  }
  render_window(line, first - wide_px, first, end - first, row_a_);
}

void Vdp::window_line(int line, const int32_t* positions, int count, uint8_t* out, uint8_t* other) {
  if (line < 0 || line >= kMaxRows || !positions || !out) return;
  int console = console_width();
  int wide_px = effective_wide();
  uint8_t window[320];
  // The window is rendered once at console width; each output pixel then takes the entry its
  // position names, or 0 for a position outside the console.
  render_window(line, 0, 0, console, window);
  int n = std::min(count, console + 2 * wide_px);
  for (int i = 0; i < n; ++i) {
    int32_t p = positions[i];
    out[i] = (p >= 0 && p < console) ? window[p] : 0;
    if (other && (i < wide_px || i >= wide_px + console)) other[i] = 0;
  }
}
