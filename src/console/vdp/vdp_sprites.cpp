// Sprites: the link-list walk with its per-line count and pixel limits, X = 0
// masking, overflow and collision flags, and the widescreen hooks.
#include <algorithm>
#include <climits>
#include <cstring>

#include "console/vdp/vdp.h"
#include "console/vdp/vdp_tiles.h"

// One sprite's slice of the current line, filled by render_sprites for draw_sprite_cells; mark is
// copied into row_mark_ for every pixel the sprite wins.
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

// Clamps a 64-bit shift to ±8192, so hook results, motion and view shift can be summed in 64 bits
// and the result still fits an int.
int Vdp::limit_shift(int64_t shift) {
  constexpr int64_t kLimit = 8192;
  return int(std::clamp<int64_t>(shift, -kLimit, kLimit));
}

int Vdp::limited_view_shift() const { return limit_shift(view_shift); }

// Earlier sprites in the chain stay in front: a pixel already holding a non-zero colour is kept
// and only raises sprite_collision.
void Vdp::draw_sprite_cells(const SpriteLine& sprite, int x, int wide_px, int row_width) {
  const uint64_t bits = sprite.bits * vdp_tiles::kEveryByte;
  const uint64_t mark = sprite.mark * vdp_tiles::kEveryByte;
  for (int l = 0; l < sprite.cells; ++l) {
    int first = x + 8 * l + wide_px;
    if (first >= row_width || first + 8 <= 0) continue;
    // Sprite tiles run down each column first, so with 3 cells high, row 13 of column 1 is tile +
    // 1 + 3 = tile + 4.
    int column = sprite.h_flip ? sprite.h_cells - 1 - l : l;
    unsigned tile = (unsigned(sprite.row >> 3) + unsigned(sprite.v_cells * column) + sprite.tile) & 0x7FF;
    uint64_t colours = patterns_.row(vram, tile * 32 + unsigned(sprite.row & 7) * 4, sprite.h_flip);
    // A fully transparent row leaves the buffers and the collision flag untouched.
    if (colours == 0) continue;
    uint64_t pixels = colours | bits;
    if (first >= 0 && first + 8 <= row_width) {
      // The whole cell lies on the row: eight pixels at once.
      uint64_t mine = vdp_tiles::opaque_lanes(colours);
      uint64_t earlier = vdp_tiles::opaque_lanes(vdp_tiles::load_group(row_s_ + first));
      if (mine & earlier) sprite_collision = 1;  // the earlier sprite keeps the pixel
      // Each byte of mine & ~earlier is 0 or 1, so multiplying by 0xFF widens it into a full byte
      // mask.
      uint64_t take = (mine & ~earlier) * 0xFF;
      if (!take) continue;
      uint64_t s = vdp_tiles::load_group(row_s_ + first);
      uint64_t m = vdp_tiles::load_group(row_mark_ + first);
      vdp_tiles::store_group(row_s_ + first, (s & ~take) | (pixels & take), 8);
      vdp_tiles::store_group(row_mark_ + first, (m & ~take) | (mark & take), 8);
      continue;
    }
    // A cell cut by either edge of the row is drawn pixel by pixel, skipping positions outside
    // 0..row_width.
    for (int k = 0; k < 8; ++k) {
      int i = first + k;
      uint8_t pixel = uint8_t(pixels >> (8 * k));
      if (i < 0 || i >= row_width || !(pixel & 0x0F)) continue;
      if (row_s_[i] & 0x0F) {
        sprite_collision = 1;
      } else {
        row_s_[i] = pixel;
        row_mark_[i] = sprite.mark;
      }
    }
  }
}

const Vdp::ChainedSprite* Vdp::sprite_chain(unsigned table, int slots, int& length) {
  // The table lies whole inside VRAM in either mode (at most 0xFE00 + 512).
  const uint8_t* bytes = vram + table;
  size_t size = size_t(slots) * 8;
  // The walk is reused only while a non-negative length is stored and the table address, slot
  // count and table bytes all equal the last walk's.
  if (sprite_chain_length_ >= 0 && table == sprite_chain_table_ && slots == sprite_chain_slots_ &&
      std::memcmp(bytes, sprite_table_copy_, size) == 0) {
    length = sprite_chain_length_;
    return sprite_chain_;
  }
  std::memcpy(sprite_table_copy_, bytes, size);
  sprite_chain_table_ = table;
  sprite_chain_slots_ = slots;
  // At most `slots` visits: a link back to an earlier sprite repeats sprites.
  int index = 0;
  int n = 0;
  // Links are followed from entry 0; link 0 or one past the table ends the chain, so links 3, then
  // 0 give entries 0 and 3.
  while (n < slots) {
    const uint8_t* entry = bytes + index * 8;
    ChainedSprite& sprite = sprite_chain_[n++];
    sprite.index = uint8_t(index);
    sprite.y_word = uint16_t(entry[0] << 8 | entry[1]);
    sprite.size = entry[2];
    sprite.attribute = uint16_t(entry[4] << 8 | entry[5]);
    sprite.x_word = uint16_t(entry[6] << 8 | entry[7]);
    int link = entry[3] & 0x7F;
    if (link == 0 || link >= slots) break;
    index = link;
  }
  sprite_chain_length_ = n;
  length = n;
  return sprite_chain_;
}

void Vdp::render_sprites(int line, int wide_px, int row_width, int margin) {
  // Both buffers are cleared over the margins as well, since cells are drawn up to row_width + 2 ×
  // margin.
  std::memset(row_s_, 0, size_t(row_width + 2 * margin));
  std::memset(row_mark_, 0, size_t(row_width + 2 * margin));

  bool wide_cells = h40();
  int console = console_width();
  // With regs[5] = 0x6B, H40 ignores bit 0 and gives 0xD400; H32 gives 0xD600.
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
  int length = 0;
  const ChainedSprite* chain = sprite_chain(table, slots, length);
  for (int c = 0; c < length; ++c) {
    const ChainedSprite& entry = chain[c];
    int index = entry.index;
    int raw_y = entry.y_word & 0x1FF;
    int v_cells = (entry.size & 3) + 1;
    int top = raw_y - 128 + (rendering_inbetween ? inbetween_sprite_dy[index] : 0);
    if (line < top || line >= top + 8 * v_cells) continue;

    // The first sprite past the count limit sets the overflow flag and ends the walk without being
    // drawn.
    if (count == max_count) {
      sprite_overflow = 1;
      break;
    }
    ++count;
    uint16_t attribute = entry.attribute;
    int raw_x = int(entry.x_word & x_mask);
    int h_cells = ((entry.size >> 2) & 3) + 1;
    // A sprite at X 0 masks itself and every later sprite on the line, but only after a sprite
    // with non-zero X, or when the line before ran out of pixels; masked sprites still use up
    // count and pixels.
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
      // The budget left is rounded up to whole cells: 320 − 304 = 16 leaves (16 + 7) / 8 = 2
      // cells.
      sprite.cells = sprite_limit ? std::min(h_cells, (budget - used + 7) / 8) : h_cells;
      sprite.mark = sprite_mark_hook && sprite_mark_hook(hook_user, index) ? 1 : 0;
      int64_t hook_shift = sprite_shift_hook ? sprite_shift_hook(hook_user, index, attribute, raw_x, raw_y) : 0;
      int64_t motion = rendering_inbetween ? inbetween_sprite_dx[index] : 0;
      int x = limit_shift(raw_x - 128 + limit_shift(hook_shift) - shift + motion);
      draw_sprite_cells(sprite, x, wide_px + margin, row_width + 2 * margin);
      if (sprite_copy_hook) {
        int copy = sprite_copy_hook(hook_user, index, attribute, raw_x, raw_y);
        if (copy != 0)
          draw_sprite_cells(sprite, limit_shift(int64_t(x) + copy), wide_px + margin, row_width + 2 * margin);
      }
    }

    if (sprite_limit) {
      // Pixels are counted at the sprite's full width even when it was masked or drawn in part;
      // going past the budget sets the flag that masks X-0 sprites on the next line.
      used += 8 * h_cells;
      if (used > budget) dot_overflow = true;
      if (used >= budget) break;
    }
  }
  dot_overflow_prev_line = dot_overflow ? 1 : 0;
}
