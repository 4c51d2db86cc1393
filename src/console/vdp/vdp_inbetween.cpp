// In-between pictures for high-frame-rate output. Each one shows the scene part
// of the way from the previous frame to this one: planes move back along the
// change of their scroll values, sprites along the motion that matching their
// snapshots found, and the line is rendered again with those offsets. Lines
// where nothing moves are copied from the main picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

static_assert(inbetween::kSlots == Vdp::kSpriteSlots);
static_assert(inbetween::kLines == Vdp::kMaxRows);

namespace {

// Scroll changes larger than this are cuts or jumps, not motion.
constexpr int kMaxPlaneStep = 32;
// With a wider view the plane columns beyond the row are not trusted (games
// fix up their widened edges line by line), so sampling stays inside the row.
constexpr int kWideEdgeTrusted = 40;

int signed_10_bit(int value) { return ((value & 0x3FF) ^ 0x200) - 0x200; }

inbetween::PlaneOffsets plane_offsets(int dh, int dv, double weight) {
  if (std::abs(dh) > kMaxPlaneStep || std::abs(dv) > kMaxPlaneStep) return {};
  return {int(std::lrint(dh * weight)), -int(std::lrint(dv * weight))};
}

bool is_zero(const inbetween::PlaneOffsets& o) { return o.h == 0 && o.v == 0; }

// Column k of the row becomes column clamp(k + offset, lo, hi) of the
// re-rendered row, whose column 0 sits at index `margin`.
void shift_plane_row(uint8_t* row, uint8_t* scratch, int offset, int row_width, int lo, int hi) {
  constexpr int kMargin = Vdp::kInbetweenMargin;
  if (offset >= lo && row_width - 1 + offset <= hi) {
    std::memmove(row, row + kMargin + offset, size_t(row_width));
    return;
  }
  std::memcpy(scratch, row, size_t(row_width + 2 * kMargin));
  for (int k = 0; k < row_width; ++k) row[k] = scratch[kMargin + std::clamp(k + offset, lo, hi)];
}

}  // namespace

void Vdp::clear_inbetween_history() {
  history_ = inbetween::History{};
  std::memset(inbetween_sprite_dx, 0, sizeof inbetween_sprite_dx);
  std::memset(inbetween_sprite_dy, 0, sizeof inbetween_sprite_dy);
  std::memset(inbetween_vscroll, 0, sizeof inbetween_vscroll);
  rendering_inbetween = 0;
}

void Vdp::snapshot_sprites(inbetween::SpriteSnapshot& snapshot) const {
  snapshot = inbetween::SpriteSnapshot{};
  bool wide_cells = h40();
  unsigned table = wide_cells ? unsigned(regs[5] & 0x7E) << 9 : unsigned(regs[5] << 9) & 0xFFFF;
  int slots = wide_cells ? 80 : 64;
  unsigned x_mask = wide_sprite_x ? 0x3FF : 0x1FF;
  int shift = limited_view_shift();
  int bottom_limit = active_lines() + 32;

  int index = 0;
  for (int visited = 0; visited < slots; ++visited) {
    unsigned entry = table + unsigned(index) * 8;
    int raw_y = vdp_tiles::read_word(vram, entry) & 0x1FF;
    uint8_t size = vram[(entry + 2) & 0xFFFF];
    int link = vram[(entry + 3) & 0xFFFF] & 0x7F;
    int raw_x = int(vdp_tiles::read_word(vram, entry + 6) & x_mask);
    int v_cells = (size & 3) + 1;

    inbetween::SpriteEntry& sprite = snapshot.slots[index];
    sprite.x = raw_x - 128 - shift;
    sprite.y = raw_y - 128;
    sprite.size = size & 0x0F;
    sprite.attribute = vdp_tiles::read_word(vram, entry + 4);
    // Sprites parked at X = 0 or far off screen are not part of the scene.
    sprite.visible = raw_x != 0 && raw_y + 8 * (v_cells - 1) > 88 && raw_y - 128 < bottom_limit;

    if (link == 0 || link >= slots) break;
    index = link;
  }
}

void Vdp::begin_inbetween_frame(int pictures) {
  inbetween::History& h = history_;
  if (pictures != h.frame_pictures) {
    // Frames made for another picture count do not describe recent motion.
    clear_inbetween_history();
    h.frame_pictures = pictures;
  }
  if (pictures < 2) return;

  h.bank ^= 1;
  for (inbetween::LineRecord& record : h.lines[h.bank]) record.valid = 0;
  // The oldest snapshot is overwritten; this frame's last becomes the older one.
  h.snapshot_now = (h.snapshot_now + 2) % 3;
  inbetween::SpriteSnapshot& now = h.snapshots[h.snapshot_now];
  snapshot_sprites(now);
  inbetween::match_sprites(now, h.snapshots[(h.snapshot_now + 1) % 3], h.snapshots[(h.snapshot_now + 2) % 3],
                           h.motion);

  for (int i = 1; i < pictures; ++i) {
    double weight = double(pictures - i) / pictures;
    bool any = false;
    for (int s = 0; s < inbetween::kSlots; ++s) {
      int dx = h.motion.moving[s] ? -int(std::lrint(h.motion.dx[s] * weight)) : 0;
      int dy = h.motion.moving[s] ? -int(std::lrint(h.motion.dy[s] * weight)) : 0;
      h.sprite_dx[i - 1][s] = int16_t(dx);
      h.sprite_dy[i - 1][s] = int16_t(dy);
      any = any || dx != 0 || dy != 0;
    }
    h.sprites_offset[i - 1] = any ? 1 : 0;
  }
}

void Vdp::copy_row_to_inbetween(int line, int pictures) {
  const uint16_t* main_row = picture + line * kRowStride;
  for (int i = 1; i < pictures; ++i)
    std::memcpy(inbetween[i - 1] + line * kRowStride, main_row, size_t(output_width) * sizeof(uint16_t));
}

void Vdp::inbetween_line_blank(int line) {
  int pictures = std::clamp(pictures_per_frame, 1, 4);
  if (pictures == history_.frame_pictures) history_.lines[history_.bank][line].valid = 0;
  copy_row_to_inbetween(line, pictures);
}

void Vdp::inbetween_line_done(int line) {
  int pictures = std::clamp(pictures_per_frame, 1, 4);
  inbetween::History& h = history_;
  // The count changed within this frame, or the history was cleared after it
  // started: nothing is known about motion until the next frame starts.
  if (pictures != h.frame_pictures) {
    copy_row_to_inbetween(line, pictures);
    return;
  }

  inbetween::LineRecord& now = h.lines[h.bank][line];
  now.a_scroll = plane_hscroll(false, line) - limited_view_shift();
  now.b_scroll = plane_hscroll(true, line) - plane_b_shift(line);
  now.a_vscroll = vsram[0] & 0x3FF;
  now.b_vscroll = vsram[1] & 0x3FF;
  now.valid = 1;

  const inbetween::LineRecord& last = h.lines[h.bank ^ 1][line];
  if (!last.valid) {
    copy_row_to_inbetween(line, pictures);
    return;
  }

  int wide_px = effective_wide();
  int window_first = 0;
  int window_end = 0;
  window_span(line, wide_px, console_width() + 2 * wide_px, window_first, window_end);
  // Plane A shares its line with the fixed window, which must not move.
  bool plane_a_moves = window_first >= window_end;
  int dh_a = signed_10_bit(now.a_scroll - last.a_scroll);
  int dv_a = signed_10_bit(now.a_vscroll - last.a_vscroll);
  int dh_b = signed_10_bit(now.b_scroll - last.b_scroll);
  int dv_b = signed_10_bit(now.b_vscroll - last.b_vscroll);

  for (int i = 1; i < pictures; ++i) {
    double weight = double(pictures - i) / pictures;
    inbetween::PlaneOffsets a = plane_a_moves ? plane_offsets(dh_a, dv_a, weight) : inbetween::PlaneOffsets{};
    inbetween::PlaneOffsets b = plane_offsets(dh_b, dv_b, weight);
    uint16_t* out = inbetween[i - 1] + line * kRowStride;
    if (is_zero(a) && is_zero(b) && !h.sprites_offset[i - 1]) {
      std::memcpy(out, picture + line * kRowStride, size_t(output_width) * sizeof(uint16_t));
    } else {
      render_inbetween_row(line, i, a, b);
    }
  }
}

void Vdp::render_inbetween_row(int line, int picture_index, const inbetween::PlaneOffsets& a,
                               const inbetween::PlaneOffsets& b) {
  constexpr int kMargin = kInbetweenMargin;
  int wide_px = effective_wide();
  int row_width = console_width() + 2 * wide_px;
  int scratch_width = row_width + 2 * kMargin;

  // The status flags belong to the console's own picture.
  uint8_t saved_overflow = sprite_overflow;
  uint8_t saved_collision = sprite_collision;
  uint8_t saved_dot_overflow = dot_overflow_prev_line;

  std::memcpy(inbetween_sprite_dx, history_.sprite_dx[picture_index - 1], sizeof inbetween_sprite_dx);
  std::memcpy(inbetween_sprite_dy, history_.sprite_dy[picture_index - 1], sizeof inbetween_sprite_dy);
  inbetween_vscroll[0] = int16_t(a.v);
  inbetween_vscroll[1] = int16_t(b.v);
  rendering_inbetween = 1;
  render_plane(true, line, plane_b_shift(line) - wide_px - kMargin, 0, scratch_width, row_b_);
  render_plane_a_and_window(line, wide_px + kMargin, scratch_width);
  dot_overflow_prev_line = dot_overflow_before_line_;
  render_sprites(line, wide_px, row_width, kMargin);
  rendering_inbetween = 0;
  inbetween_vscroll[0] = inbetween_vscroll[1] = 0;

  sprite_overflow = saved_overflow;
  sprite_collision = saved_collision;
  dot_overflow_prev_line = saved_dot_overflow;

  if (line_fix_hook) line_fix_hook(hook_user, line, row_a_ + kMargin, row_b_ + kMargin, row_s_ + kMargin);

  int lo = wide_px <= kWideEdgeTrusted ? -kMargin : 0;
  int hi = wide_px <= kWideEdgeTrusted ? row_width + kMargin - 1 : row_width - 1;
  shift_plane_row(row_a_, scratch_a_, a.h, row_width, lo, hi);
  shift_plane_row(row_b_, scratch_b_, b.h, row_width, lo, hi);
  std::memmove(row_s_, row_s_ + kMargin, size_t(row_width));
  std::memmove(row_mark_, row_mark_ + kMargin, size_t(row_width));

  apply_layer_mask(row_width);
  uint16_t* out = inbetween[picture_index - 1] + line * kRowStride;
  compose_row(out, row_width);
  // The left column and the widescreen margins stay as steady as in the main picture.
  finish_row(out, wide_px, row_width);
}
