// Sprites: the link-list walk with its per-line count and pixel limits, X = 0
// masking, overflow and collision flags, and the widescreen hooks.
#include <algorithm>
#include <climits>
#include <cstring>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

struct Vdp::SpriteLine {
  int row;  // row within the sprite, already flipped
  unsigned tile;
  bool h_flip;
  uint8_t bits;
  int h_cells;
  int v_cells;
  int cells;  // cells drawn from the left, as the pixel budget allows
  uint8_t mark;
};

int Vdp::limit_shift(int64_t shift) {
  constexpr int64_t kLimit = 8192;
  return int(std::clamp<int64_t>(shift, -kLimit, kLimit));
}

int Vdp::limited_view_shift() const { return limit_shift(view_shift); }

void Vdp::draw_sprite_cells(const SpriteLine& sprite, int x, int wide_px, int row_width) {
  uint8_t pixels[8];
  for (int l = 0; l < sprite.cells; ++l) {
    int first = x + 8 * l + wide_px;
    if (first >= row_width || first + 8 <= 0) continue;
    int column = sprite.h_flip ? sprite.h_cells - 1 - l : l;
    unsigned tile = (unsigned(sprite.row >> 3) + unsigned(sprite.v_cells * column) + sprite.tile) & 0x7FF;
    vdp_tiles::decode_row(vram, tile, sprite.row & 7, sprite.h_flip, sprite.bits, pixels);
    for (int k = 0; k < 8; ++k) {
      int i = first + k;
      if (i < 0 || i >= row_width || !(pixels[k] & 0x0F)) continue;
      if (row_s_[i] & 0x0F) {
        sprite_collision = 1;  // the earlier sprite keeps the pixel
      } else {
        row_s_[i] = pixels[k];
        row_mark_[i] = sprite.mark;
      }
    }
  }
}

void Vdp::render_sprites(int line, int wide_px, int row_width, int margin) {
  std::memset(row_s_, 0, size_t(row_width + 2 * margin));
  std::memset(row_mark_, 0, size_t(row_width + 2 * margin));

  bool wide_cells = h40();
  int console = console_width();
  unsigned table = wide_cells ? unsigned(regs[5] & 0x7E) << 9 : unsigned(regs[5] << 9) & 0xFFFF;
  int slots = wide_cells ? 80 : 64;
  int max_count = slots;
  int budget = INT_MAX;
  if (sprite_limit) {
    max_count = wide_cells ? 20 : 16;
    budget = console;
    if (wide_px > 0) {
      // A widened row keeps the console's sprite density.
      max_count = max_count * row_width / console;
      budget = row_width;
    }
  }
  unsigned x_mask = wide_sprite_x ? 0x3FF : 0x1FF;
  int shift = limited_view_shift();

  int count = 0;
  int used = 0;
  bool masked = false;
  bool seen_nonzero_x = false;
  bool dot_overflow = false;
  int index = 0;
  for (int visited = 0; visited < slots; ++visited) {
    unsigned entry = table + unsigned(index) * 8;
    int raw_y = vdp_tiles::read_word(vram, entry) & 0x1FF;
    uint8_t size = vram[(entry + 2) & 0xFFFF];
    int link = vram[(entry + 3) & 0xFFFF] & 0x7F;
    uint16_t attribute = vdp_tiles::read_word(vram, entry + 4);
    int raw_x = int(vdp_tiles::read_word(vram, entry + 6) & x_mask);
    int h_cells = ((size >> 2) & 3) + 1;
    int v_cells = (size & 3) + 1;
    int top = raw_y - 128 + (rendering_inbetween ? inbetween_sprite_dy[index] : 0);

    if (line >= top && line < top + 8 * v_cells) {
      if (count == max_count) {
        sprite_overflow = 1;
        break;
      }
      ++count;
      if (raw_x == 0 && (seen_nonzero_x || dot_overflow_prev_line)) masked = true;
      if (raw_x != 0) seen_nonzero_x = true;

      if (!masked && used < budget) {
        SpriteLine sprite;
        int r = line - top;
        sprite.row = (attribute & 0x1000) ? 8 * v_cells - 1 - r : r;
        sprite.tile = attribute & 0x7FF;
        sprite.h_flip = (attribute & 0x0800) != 0;
        sprite.bits = vdp_tiles::layer_bits(attribute);
        sprite.h_cells = h_cells;
        sprite.v_cells = v_cells;
        sprite.cells = sprite_limit ? std::min(h_cells, (budget - used + 7) / 8) : h_cells;
        sprite.mark = sprite_mark_hook && sprite_mark_hook(hook_user, index) ? 1 : 0;
        int64_t hook_shift =
            sprite_shift_hook ? sprite_shift_hook(hook_user, index, attribute, raw_x, raw_y) : 0;
        int64_t motion = rendering_inbetween ? inbetween_sprite_dx[index] : 0;
        int x = limit_shift(raw_x - 128 + limit_shift(hook_shift) - shift + motion);
        draw_sprite_cells(sprite, x, wide_px + margin, row_width + 2 * margin);
        if (sprite_copy_hook) {
          int copy = sprite_copy_hook(hook_user, index, attribute, raw_x, raw_y);
          if (copy != 0)
            draw_sprite_cells(sprite, limit_shift(int64_t(x) + copy), wide_px + margin,
                              row_width + 2 * margin);
        }
      }

      if (sprite_limit) {
        used += 8 * h_cells;
        if (used > budget) dot_overflow = true;
        if (used >= budget) break;
      }
    }
    if (link == 0 || link >= slots) break;
    index = link;
  }
  dot_overflow_prev_line = dot_overflow ? 1 : 0;
}
