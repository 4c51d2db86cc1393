// One display line: the three layers, the line fix hook, the layer mask, the
// combining pass and the row finishing.
#include <algorithm>
#include <cstring>

#include "console/vdp/vdp.h"

int Vdp::effective_wide() const { return std::clamp(wide, 0, kMaxWide); }

uint16_t* Vdp::picture_row(int index, int line) {
  index = std::clamp(index, 0, 3);
  line = std::clamp(line, 0, kMaxRows - 1);
  uint16_t* base = index == 0 ? picture : inbetween[index - 1];
  return base + line * kRowStride;
}

void Vdp::render_line(int line) {
  if (line < 0 || line >= kMaxRows) return;
  int pictures = std::clamp(pictures_per_frame, 1, 4);
  // A frame after in-between pictures were made (or the history was cleared)
  // still visits the frame start once, so that a later change is noticed.
  if (line == 0 && (pictures >= 2 || history_.frame_pictures != 1)) begin_inbetween_frame(pictures);

  int wide_px = effective_wide();
  int row_width = console_width() + 2 * wide_px;
  output_width = row_width;
  uint16_t* out = picture + line * kRowStride;

  if (!display_enabled()) {
    std::fill(out, out + row_width, background_code());
    if (pictures >= 2) inbetween_line_blank(line);
    return;
  }
  output_height = active_lines();

  render_plane(true, line, plane_b_shift(line) - wide_px, 0, row_width, row_b_);
  render_plane_a_and_window(line, wide_px, row_width);
  dot_overflow_before_line_ = dot_overflow_prev_line;
  render_sprites(line, wide_px, row_width);

  if (line_fix_hook) line_fix_hook(hook_user, line, row_a_, row_b_, row_s_);

  apply_layer_mask(row_width);
  compose_row(out, row_width);
  finish_row(out, wide_px, row_width);
  if (pictures >= 2) inbetween_line_done(line);
}

int Vdp::plane_b_shift(int line) const {
  return line_shift_flag ? limit_shift(line_shifts[line]) : limited_view_shift();
}

void Vdp::apply_layer_mask(int row_width) {
  if (!(layer_mask & 1)) std::memset(row_a_, 0, size_t(row_width));
  if (!(layer_mask & 2)) std::memset(row_b_, 0, size_t(row_width));
  if (!(layer_mask & 4)) {
    std::memset(row_s_, 0, size_t(row_width));
    std::memset(row_mark_, 0, size_t(row_width));
  }
}
